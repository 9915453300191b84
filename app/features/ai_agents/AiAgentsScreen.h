#pragma once
#include "features/ai_agents/AiAgentsRecords.h"
#include "shared/page/DataPage.h"

#include <QPointer>
#include <vector>

class BottomSheet;
class CorvaniButton;
class CorvaniTextArea;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QStackedWidget;
class QVBoxLayout;
class StatePanel;
class TabStrip;

// The workspace's AI engine and its specialised agents: the agents as cards that switch, reset
// and configure on the service at once; the engine's settings, edited locally and saved
// together; and a sandbox that asks the engine a sample question.
class AiAgentsScreen : public DataPage {
    Q_OBJECT
public:
    static constexpr int kAiBarMs = 4000;  // how long the page's bars stay

    explicit AiAgentsScreen(QWidget* parent = nullptr);
    ~AiAgentsScreen() override;

    const EngineSettings& engineSettings() const { return _engine; }
    const std::vector<AgentSection>& sections() const { return _sections; }
    TabStrip* tabs() const { return _tabs; }

protected:
    QCoro::Task<> load() override;

private:
    QWidget* buildSpecializedAgentsTab();
    QWidget* buildGlobalEngineTab();
    QWidget* buildSectionCard(const AgentSection& section);
    void showSections();
    void showEngine();
    void fillModelChoices();

    QCoro::Task<> loadSections();
    QCoro::Task<> handleSave();
    QCoro::Task<> toggleSection(QString key, bool active);
    QCoro::Task<> resetSection(QString key);
    void confirmReset(const QString& key);
    void showConfigureSectionSheet(const AgentSection& section);
    // Takes everything by value: the sheet's action may outlive its callers.
    // Nothing is sent without an edit (a field refused an edit of a text too long to edit).
    QCoro::Task<bool> saveSection(BottomSheet* sheet, QString key, std::optional<SectionEdit> edit);
    void showTestSandbox();
    QCoro::Task<> simulate(QPointer<BottomSheet> sheet);

    EngineSettings _engine;
    std::vector<AgentSection> _sections;
    bool _saving = false;
    LatestGuard _sectionLoads{this};

    TabStrip* _tabs = nullptr;
    QStackedWidget* _sectionsFaces = nullptr;
    StatePanel* _sectionsLoading = nullptr;
    StatePanel* _sectionsError = nullptr;
    StatePanel* _sectionsEmpty = nullptr;
    QWidget* _sectionsList = nullptr;
    QVBoxLayout* _cards = nullptr;

    QCheckBox* _enabledSwitch = nullptr;
    QLabel* _interactions = nullptr;
    QComboBox* _provider = nullptr;
    QComboBox* _model = nullptr;
    CorvaniTextArea* _prompt = nullptr;
    QLabel* _temperatureText = nullptr;
    QSlider* _temperature = nullptr;
    CorvaniButton* _save = nullptr;

    // Sheets live on the window; they go with the page.
    QPointer<BottomSheet> _sheet;
};
