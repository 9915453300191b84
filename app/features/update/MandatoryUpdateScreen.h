#pragma once
#include "core/update/AppUpdateService.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QTextEdit;
class QProgressBar;
class QPushButton;
class QFrame;

// Downloads a release's installer, has it verified and starts it. A mandatory screen starts
// by itself once drawn and cannot be left: the user installs or closes the window.
class MandatoryUpdateScreen : public QWidget {
    Q_OBJECT
public:
    MandatoryUpdateScreen(AppUpdateInfo updateInfo, bool isMandatory, QWidget* parent = nullptr);

    const AppUpdateInfo& updateInfo() const { return m_info; }
    bool isMandatory() const { return m_isMandatory; }
    UpdateState state() const { return m_state; }

    // Test seam: what runs in place of the service's download (empty: the service's own).
    using Download = std::function<QCoro::Task<QString>(AppUpdateService::ProgressCallback,
                                                        AppUpdateService::StatusCallback, AppUpdateInfo)>;
    static void setDownloadForTesting(Download download);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> _startDownloadAndVerify();
    QCoro::Task<> _installPackage();
    void _leave();
    void _startAfterFirstFrame();
    void _refresh();

    AppUpdateInfo m_info;
    bool m_isMandatory;

    UpdateState m_state = UpdateState::idle;
    double m_progress = 0.0;
    QString m_status = QStringLiteral("Ready to download update package.");
    std::optional<QString> m_error;
    std::optional<QString> m_installerFile;
    bool m_autoStartDone = false;
    bool m_installing = false;

    QProgressBar* m_progressBar;
    QLabel* m_statusLabel;
    QFrame* m_errorBox;
    QTextEdit* m_errorLabel;
    QPushButton* m_updateNow;
    QPushButton* m_install;
    QPushButton* m_retryInstall;
    QPushButton* m_retryDownload;
    QPushButton* m_remindLater;
};
