#pragma once
#include "features/flows/FlowsRecords.h"
#include "shared/page/DataPage.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

class BottomSheet;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The local simulation of filling in a flow: customer details, a topic and notes, then the
// payload the flow would hand back. Nothing is sent or kept.
class FlowSandboxDialog : public QDialog {
    Q_OBJECT
public:
    FlowSandboxDialog(const FlowRecord& flow, QWidget* parent = nullptr);
    const FlowSandboxState& state() const { return _state; }
    // The clock of `completed_at`; local time unless a test sets another.
    static void setClockForTesting(std::function<QDateTime()> clock);

private:
    void showStep(int step);
    void collect();
    FlowRecord _flow;
    FlowSandboxState _state;
    QStackedWidget* _steps;
    QLineEdit* _name;
    QLineEdit* _phone;
    QPlainTextEdit* _notes;
    QLabel* _payload;
    QPushButton* _back;
    QPushButton* _primary;
};

// The workspace's synced WhatsApp flows, each with its outline and the local sandbox.
class InteractiveFlowsScreen : public DataPage {
    Q_OBJECT
public:
    explicit InteractiveFlowsScreen(QWidget* parent = nullptr);
    ~InteractiveFlowsScreen() override;
    const std::vector<FlowRecord>& flows() const { return _flows; }

protected:
    QCoro::Task<> load() override;

private:
    void showFlows();
    void inspectFlowDetails(const FlowRecord& flow);
    void launchSandboxSimulator(const FlowRecord& flow);

    std::vector<FlowRecord> _flows;
    QVBoxLayout* _cards;
    QPointer<BottomSheet> _sheet;
};
