#pragma once
#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;
class ServiceLabel;

// A reload that failed over what a part of a page last loaded: a red-edged row with the
// reason and "Retry", above the kept content, so the old rows never pass for the service's
// answer. Hidden until told a failure.
class FailureNotice : public QFrame {
    Q_OBJECT
public:
    explicit FailureNotice(std::function<void()> retry, QWidget* parent = nullptr);

    void showFailure(const QString& message);
    // The part loaded: the notice goes.
    void clear() { hide(); }
    QString message() const;
    QPushButton* retryButton() const { return _retry; }

private:
    ServiceLabel* _message;
    QPushButton* _retry;
    std::function<void()> _onRetry;
};
