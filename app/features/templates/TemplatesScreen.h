#pragma once
#include "core/templates/MessageTemplate.h"
#include "shared/list/RecordModel.h"
#include "shared/page/DataPage.h"

#include <vector>

class ChipGroup;
class QToolButton;
class RecordList;
class SearchField;
class Spinner;

using TemplateModel = RecordModel<MessageTemplate>;

// A read-only browser of the workspace's WhatsApp templates: search, category and status
// chips, and a sync with Meta that reloads the list when it succeeds.
class TemplatesScreen : public DataPage {
    Q_OBJECT
public:
    explicit TemplatesScreen(QWidget* parent = nullptr);

    TemplateModel* model() const { return _model; }
    RecordList* list() const { return _list; }
    const std::vector<MessageTemplate>& loaded() const { return _templates.all(); }
    bool isSyncing() const { return _syncing > 0; }
    QToolButton* syncButton() const { return _syncButton; }

    QCoro::Task<> _syncTemplatesWithMeta();
    // Shows the loaded templates that pass the filters and the search, in loaded order.
    void applyFilters();
    // Keeps what a load read and shows what passes.
    void setTemplates(std::vector<MessageTemplate> rows);

    // The badge colour of a status text, compared upper-cased.
    static QColor statusColour(const QString& status);

protected:
    QCoro::Task<> load() override;

private:
    // What the chips and the search pass; empty while they pass everything.
    FilteredRecords<MessageTemplate>::Filter filter() const;
    void updateFace();
    void setSyncing(int delta);

    SearchField* _search;
    ChipGroup* _categories;
    ChipGroup* _statuses;
    TemplateModel* _model;
    RecordList* _list;
    QToolButton* _syncButton;
    Spinner* _syncSpinner;
    FilteredRecords<MessageTemplate> _templates;
    QString _searchText;
    int _syncing = 0;
};
