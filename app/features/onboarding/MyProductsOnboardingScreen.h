#pragma once
#include "features/onboarding/OnboardingRecords.h"
#include "shared/page/DataPage.h"

class QVBoxLayout;
class ModuleGrid;

// The workspace's setup checklist with its progress, a button to mark each open step done,
// and the platform's modules below it.
class MyProductsOnboardingScreen : public DataPage {
    Q_OBJECT
public:
    explicit MyProductsOnboardingScreen(QWidget* parent = nullptr);

    const OnboardingState& state() const { return _state; }
    // The module grid's columns at the current width.
    int moduleColumns() const;

    void saveStepProgress(qint64 step);

protected:
    QCoro::Task<> load() override;

private:
    void rebuild();
    QWidget* progressCard();
    QWidget* stepCard(const OnboardingStep& step);
    QCoro::Task<> save(qint64 step);

    OnboardingState _state;
    QVBoxLayout* _checklist;
    QWidget* _progressSlot;
    ModuleGrid* _modules;
};
