/*
 * Shows a bottom sheet for creating a broadcast campaign. The sheet first shows a spinner; on
 * first show it fetches the template and group choices, then builds the scrolled form. The form
 * holds a title, a template whose numbered placeholders each get a field, an audience group, and a
 * choice between sending now and a scheduled date and time. Submitting checks the title and
 * template, turns the controls into one JSON body through requestBody, and sends it through
 * Action::run. The sheet emits created only when the service accepts the campaign.
 */
#include "features/campaigns/CreateCampaignSheet.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/campaigns/CampaignsRepository.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/Switch.h"
#include "shared/page/Action.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Builds a field caption in the shared "caption" role; the placeholder captions use it too.
QLabel* sheetCaption(const QString& text) { return Labels::plain(text, QStringLiteral("caption")); }

}  // namespace

// Takes the formatter's current moment and converts it to the machine's local time, so the
// schedule defaults and date bounds follow the computer's clock.
QDateTime CreateCampaignSheet::localNow() { return CorvaniTimezoneFormatter::now().toLocalTime(); }

CreateCampaignSheet::CreateCampaignSheet(QWidget* anchor)
    : BottomSheet(anchor), _faces(new QStackedWidget), _opened(localNow().addSecs(3600))
{
    setObjectName(QStringLiteral("createCampaignSheet"));
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("megaphone"), Palette::accent, 22, devicePixelRatioF()));
    header->addWidget(icon);
    QLabel* heading = Labels::plain(QStringLiteral("New Broadcast Campaign"), QStringLiteral("title"));
    header->addWidget(heading, 1);
    auto* close = new QPushButton(Icons::icon(QStringLiteral("close"), Palette::muted), QString());
    close->setObjectName(QStringLiteral("closeSheetButton"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFlat(true);
    // Closes at once, also while a request runs: its answer is then dropped.
    connect(close, &QPushButton::clicked, this, [this] {
        this->close();
        emit closed();
    });
    header->addWidget(close);
    body()->addLayout(header);

    // The first face of _faces is a fixed 250 px spinner; buildForm adds the scrolled form as the
    // second face and switches to it.
    auto* loading = new QWidget;
    loading->setFixedHeight(250);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    _faces->addWidget(loading);
    body()->addWidget(_faces);
    // The panel is capped at 640 px wide; relayout applies the same cap again after each layout
    // pass.
    setMaximumPanelWidth(640);
}

void CreateCampaignSheet::showEvent(QShowEvent* event)
{
    BottomSheet::showEvent(event);
    // The choices are fetched on the first show only; hiding and showing the sheet again keeps the
    // form already built.
    if (!_started) {
        _started = true;
        loadLists();
    }
}

QCoro::Task<> CreateCampaignSheet::loadLists()
{
    // The sheet may be deleted or closed while the request is pending: the guard and the
    // visibility check drop the answer, and the form is never built.
    QPointer<CreateCampaignSheet> self(this);
    CampaignChoices choices = co_await CampaignsRepository::choices();
    if (!self || !isVisible())
        co_return;
    _templates = std::move(choices.templates);
    _groups = std::move(choices.groups);
    buildForm();
    _loaded = true;
    // With any templates at all, the first one starts out chosen and its placeholder fields are
    // built before the first layout.
    if (!_templates.empty()) {
        _chosen = 0;
        _updateVarControllers();
    }
    // relayout sizes the faces before holdPlace, because relayout only resizes while the sheet
    // does not hold its place yet; after this the form scrolls inside a fixed sheet.
    relayout();
    holdPlace();
    focusFirstField();
}

void CreateCampaignSheet::buildForm()
{
    _form = new QWidget;
    auto* column = new QVBoxLayout(_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _error = new QLabel;
    _error->setObjectName(QStringLiteral("campaignError"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    Looks::setBox(_error, Palette::ToneName::danger);
    _error->hide();
    column->addWidget(_error);

    // captionWithNote puts the caption and a note label into the column and returns the note,
    // which markMissing later fills or clears.
    _titleNote = Labels::captionWithNote(column, sheetCaption(QStringLiteral("Campaign Title *")), QStringLiteral("campaignTitleNote"));
    _title = new QLineEdit;
    _title->setObjectName(QStringLiteral("campaignTitle"));
    _title->setPlaceholderText(QStringLiteral("e.g. Festive Discount Announcement"));
    column->addWidget(_title);
    // Typing in the title clears its "required" note right away, without waiting for the next
    // submit.
    connect(_title, &QLineEdit::textEdited, this, [this] { Labels::markMissing(_title, _titleNote, {}); });

    _templateNote = Labels::captionWithNote(column, sheetCaption(QStringLiteral("Meta Approved Template *")), QStringLiteral("campaignTemplateNote"));
    _template = new ChoiceBox;
    _template->setObjectName(QStringLiteral("campaignTemplate"));
    // The box is sized for at least 20 characters rather than its longest entry, so long template
    // names cannot widen the sheet.
    _template->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _template->setMinimumContentsLength(20);
    for (const MessageTemplate& t : _templates)
        _template->addChoice(t.sheetName + QStringLiteral(" (") + t.sheetLanguage + QLatin1Char(')'), t.uid);
    column->addWidget(_template);
    // Choosing an entry, the chosen one too, starts its placeholders afresh.
    connect(_template, &QComboBox::activated, this, [this](int index) {
        const QString value = _template->itemData(index).toString();
        // If the chosen entry's uid matches no template, the first template stays chosen.
        _chosen = 0;
        for (size_t i = 0; i < _templates.size(); ++i)
            if (_templates[i].uid == value) {
                _chosen = i;
                break;
            }
        Labels::markMissing(_template, _templateNote, {});
        _updateVarControllers();
        relayout();
    });

    column->addWidget(sheetCaption(QStringLiteral("Target Audience Group")));
    _group = new ChoiceBox;
    _group->setObjectName(QStringLiteral("campaignGroup"));
    // The first entry carries an invalid QVariant, which requestBody sends as the group "all".
    _group->addItem(QStringLiteral("All Opted-in Contacts (Full CRM Audience)"), QVariant());
    for (const CampaignGroupChoice& g : _groups)
        _group->addChoice(QStringLiteral("Group: ") + g.label, g.value);
    column->addWidget(_group);

    _placeholderBox = new QWidget;
    _placeholderBox->setObjectName(QStringLiteral("placeholderBox"));
    auto* placeholders = new QVBoxLayout(_placeholderBox);
    placeholders->setContentsMargins(0, 4, 0, 0);
    placeholders->setSpacing(6);
    _placeholderBox->hide();
    column->addWidget(_placeholderBox);

    _sendNow = new Switch(QStringLiteral("Send Immediately"));
    _sendNow->setObjectName(QStringLiteral("sendImmediately"));
    // The sheet starts in send-now mode, so updateSchedule hides the date and time row until the
    // switch is turned off.
    _sendNow->setChecked(true);
    column->addWidget(_sendNow);
    _sendNowHint = Labels::plain(QString(), QStringLiteral("muted"));
    column->addWidget(_sendNowHint);

    _scheduleRow = new QWidget;
    auto* schedule = new QHBoxLayout(_scheduleRow);
    schedule->setContentsMargins(0, 0, 0, 0);
    const QDate today = localNow().date();
    // The date field is given today, the day 90 days ahead (90 × 86400 seconds) and the opened
    // day, in yyyy-MM-dd form.
    _date = DateFields::day(QStringLiteral("campaignDate"), QStringLiteral("yyyy-MM-dd"), today,
                            localNow().addSecs(90LL * 86400).date(), _opened.date());
    // The time field takes only the hour and minute of the opened moment, shown in the locale's
    // short time format.
    _time = DateFields::time(QStringLiteral("campaignTime"), QLocale().timeFormat(QLocale::ShortFormat),
                             QTime(_opened.time().hour(), _opened.time().minute()));
    schedule->addWidget(_date, 1);
    schedule->addWidget(_time, 1);
    column->addWidget(_scheduleRow);
    // Rows stay packed at the top when the sheet has room to spare.
    column->addStretch(1);
    connect(_sendNow, &QCheckBox::toggled, this, [this] {
        updateSchedule();
        relayout();
    });
    // Runs once here so the hint text and the row's visibility match the switch before any toggle
    // happens.
    updateSchedule();

    auto* scroller = new QScrollArea;
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(_form);
    _faces->addWidget(scroller);
    _faces->setCurrentWidget(scroller);

    // The submit row's button runs submit; its task result tells the row whether the create
    // succeeded.
    SubmitRow* row = addSubmitRow(QStringLiteral("Schedule & Dispatch Campaign"), QString());
    row->setAction([this] { return submit(); });
    row->show();
}

void CreateCampaignSheet::updateSchedule()
{
    const bool now = _sendNow->isChecked();
    _sendNowHint->setText(now ? QStringLiteral("Campaign will dispatch as soon as processed")
                              : QStringLiteral("Schedule for a specific date and time"));
    // Scheduling controls show only when the campaign is not sent at once.
    _scheduleRow->setVisible(!now);
}

void CreateCampaignSheet::_updateVarControllers()
{
    auto* layout = static_cast<QVBoxLayout*>(_placeholderBox->layout());
    // Each old placeholder widget and its layout item are deleted before new ones are added;
    // _fields is then emptied so it never points at deleted editors.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _fields.clear();
    if (!_chosen) {
        _placeholderBox->hide();
        return;
    }
    // placeholders gives the numbers found in the chosen template's body; a body without any hides
    // the box, and no parameters are sent.
    const std::vector<qint64> numbers = templates::placeholders(_templates[*_chosen].sheetBody);
    if (numbers.empty()) {
        _placeholderBox->hide();
        return;
    }
    layout->addWidget(Labels::plain(QStringLiteral("Template Variables (Placeholders)"), QStringLiteral("subtitle")));
    for (qint64 n : numbers) {
        layout->addWidget(sheetCaption(QStringLiteral("Placeholder {{%1}}").arg(n)));
        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("placeholder_%1").arg(n));
        layout->addWidget(field);
        // Pairs are kept in the order the numbers were returned, so requestBody sends the values
        // in that order.
        _fields.emplace_back(n, field);
    }
    _placeholderBox->show();
}

Json CreateCampaignSheet::requestBody() const
{
    Json out = Json::object();
    out["title"] = _title->text().trimmed().toStdString();
    // With no template chosen this is an empty string; submit stops before sending in that case.
    out["template_uid"] = _chosen ? _templates[*_chosen].uid.toStdString() : std::string();
    const QVariant group = _group->currentData();
    // Any group entry whose data is invalid, which is the full-audience entry, is sent as "all".
    out["contact_group"] = group.isValid() ? group.toString().toStdString() : std::string("all");
    const bool now = _sendNow->isChecked();
    // The service receives the send-now choice as 1 or 0 rather than as a boolean.
    out["schedule_now"] = now ? 1 : 0;
    if (!now) {
        const QTime time = _time->time();
        // Builds the date, a 'T', and the time with zero-padded hour and minute and zero seconds;
        // for example 9:05 becomes "09:05:00" after the date.
        out["schedule_at"] = (_date->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
                              + QStringLiteral("%1:%2:00").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0')))
                                 .toStdString();
    }
    if (!_fields.empty()) {
        Json parameters = Json::object();
        for (const auto& [n, field] : _fields)
            parameters["field_" + std::to_string(n)] = field->text().trimmed().toStdString();
        out["parameters"] = std::move(parameters);
    }
    return out;
}

QCoro::Task<bool> CreateCampaignSheet::submit()
{
    // What is missing is marked at its field; the form stays where it is.
    const bool titled = !_title->text().trimmed().isEmpty();
    // An empty note clears an earlier "required" mark, so fixing one field and submitting again
    // removes its note.
    Labels::markMissing(_title, _titleNote, titled ? QString() : QStringLiteral("Campaign title is required."));
    Labels::markMissing(_template, _templateNote, _chosen ? QString() : QStringLiteral("Please select a Meta approved template."));
    if (!titled || !_chosen) {
        (titled ? static_cast<QWidget*>(_template) : _title)->setFocus(Qt::OtherFocusReason);
        co_return false;
    }
    // An error from an earlier attempt is hidden before the new request is sent.
    setError({});
    Json request = requestBody();
    Action::Steps steps = Action::dialogSteps(this);  // closed meanwhile: the outcome is dropped
    steps.showSuccess = false;                        // the screen tells, on `created`
    // A refusal is shown in the sheet's own error label, and every field keeps what was entered.
    steps.onError = [this](const QString& message) { setError(message); };
    const std::optional<bool> made = co_await Action::run(this, CampaignsRepository::create(std::move(request)), std::move(steps));
    // No value means the request failed or its outcome was dropped; created is not emitted.
    if (!made)
        co_return false;
    emit created();
    co_return true;
}

void CreateCampaignSheet::setError(const QString& text)
{
    // Empty text hides the error box, so setError({}) also serves to clear it.
    Labels::setText(_error, text);
    _error->setVisible(!text.isEmpty());
    relayout();
}

void CreateCampaignSheet::relayout()
{
    // The panel follows its content up to the sheet's limit until the form is shown; from then on
    // the sheet keeps its place and the form scrolls inside it.
    if (_form && !holdsPlace()) {
        // The form shows whole up to the sheet's height limit, then scrolls.
        _form->adjustSize();
        // The form may use 88 % of the parent's height, less 160 px for the header and submit row;
        // without a parent, 600 is used instead. For example, a 1000 px parent gives 880 − 160 =
        // 720.
        const int room = int(parentWidget() ? parentWidget()->height() * 0.88 : 600) - 160;
        // Room for the schedule row too, so turning off "Send Immediately" later moves nothing.
        int wanted = _form->sizeHint().height();
        // A hidden schedule row is counted anyway, for example a 500 px form plus a 40 px row and
        // 8 px spacing asks for 548, so turning off "Send Immediately" does not resize the sheet.
        if (_scheduleRow->isHidden())
            wanted += _scheduleRow->sizeHint().height() + _form->layout()->spacing();
        // The height never drops below 120 px and never exceeds the room: 548 wanted with 720 of
        // room gives 548.
        _faces->setMinimumHeight(qMax(120, qMin(wanted, room)));
    }
    // The panel's layout is activated at once, so a change in content resizes the panel now rather
    // than on the next event pass.
    panel()->layout()->activate();
    setMaximumPanelWidth(640);
}
