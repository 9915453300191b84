#pragma once
#include <QWidget>
#include <qcoro/qcorotask.h>

class BusyButton;

// The product's identity and version, a manual check for a newer release and fixed facts
// about the installation.
class AboutScreen : public QWidget {
    Q_OBJECT
public:
    explicit AboutScreen(QWidget* parent = nullptr);

private:
    QCoro::Task<> _checkUpdate();
    void _setChecking(bool checking);
    QWidget* _buildDetailRow(const QString& label, const QString& value);

    bool m_checking = false;
    BusyButton* m_checkButton;
};
