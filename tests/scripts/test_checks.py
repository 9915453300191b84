#!/usr/bin/env python3
"""The tree checks of scripts/checks, each on a small tree that breaks it and one that keeps it."""
import importlib.machinery
import importlib.util
import io
import contextlib
import tempfile
import textwrap
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "checks"
_loader = importlib.machinery.SourceFileLoader("checks", str(SCRIPT))
_spec = importlib.util.spec_from_loader("checks", _loader)
checks = importlib.util.module_from_spec(_spec)
_loader.exec_module(checks)

# A tree every case starts from: one file per layer, all within the rules.
BASE = {
    "app/core/api/ApiClient.h": "#pragma once\n#include <QString>\nclass ApiClient {};\n",
    "app/core/api/ApiClient.cpp": '#include "core/api/ApiClient.h"\n#include <QNetworkReply>\n',
    "app/shared/controls/Icons.h": '#pragma once\n#include "ui/theme/AppTheme.h"\n#include <QIcon>\n',
    "app/ui/theme/AppTheme.h": '#pragma once\n#include "shared/controls/Icons.h"\n',
    "app/features/Pages.h": "#pragma once\nvoid registerAllPages();\n",
    "app/features/crm/CrmRepository.cpp": '#include "core/api/ApiClient.h"\nvoid f() { ApiClient::get(); }\n',
    "app/features/crm/CrmScreen.cpp": '#include "features/Pages.h"\n#include "features/crm/CrmScreen.h"\n'
                                      '#include "shared/controls/Icons.h"\n#include "CrmScreen.h"\n',
    "app/features/crm/CrmScreen.h": "#pragma once\n",
    "app/features/leads/LeadsScreen.cpp": "// Leads use ApiClient only through their repository.\n"
                                          'const char* kNote = "ApiClient";\n',
    "scripts/checks.ratchet": "  1   2  features/crm/CrmScreen.cpp\n",
}


def problems(changes):
    """The problems scripts/checks finds in BASE with `changes` applied (None deletes a file)."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in {**BASE, **changes}.items():
            if text is None:
                continue
            path = Path(root, rel)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(textwrap.dedent(text))
        with contextlib.redirect_stdout(io.StringIO()):
            return checks.run(root)[1]


CRM = "app/features/crm/CrmScreen.cpp"
CRM_HEAD = BASE[CRM]


class ChecksTest(unittest.TestCase):
    def check_one_file(self, cases):
        """Each case, (what, file, text, expected fragment or None): the one problem the file
        adds to the base tree names the file and the fragment, or the tree still passes."""
        for what, rel, text, expected in cases:
            with self.subTest(what):
                found = problems({rel: text})
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(expected, found[0])
                    self.assertIn(rel.removeprefix("app/"), found[0])

    def test_base_tree_passes(self):
        self.assertEqual(problems({}), [])

    def test_layers(self):
        cases = [
            ("Widgets class header in core", "app/core/a/A.cpp", "#include <QLabel>\n", "<QLabel>"),
            ("Gui module path in core", "app/core/a/A.cpp", "#include <QtGui/QColor>\n", "<QtGui/QColor>"),
            ("Widgets module header in core", "app/core/a/A.h", "#include <QtWidgets>\n", "<QtWidgets>"),
            ("Core header in core", "app/core/a/A.cpp", "#include <QString>\n#include <QtCore/QTimer>\n", None),
            ("kit header in core", "app/core/a/A.cpp", '#include "shared/controls/Icons.h"\n', "kit layer"),
            ("feature header in core", "app/core/a/A.cpp", '#include "features/crm/CrmScreen.h"\n', "features layer"),
            ("climbing out of core", "app/core/a/A.cpp", '#include "../../features/crm/CrmScreen.h"\n', "features layer"),
            ("commented-out include", "app/core/a/A.cpp", '// #include <QLabel>\n/* #include "ui/x.h" */\n', None),
            ("feature header in the kit", "app/shared/controls/B.cpp", '#include "features/crm/CrmScreen.h"\n', "features layer"),
            ("Widgets in the kit", "app/shared/controls/B.cpp", "#include <QLabel>\n", None),
            ("another feature", "app/features/leads/L.cpp", '#include "features/crm/CrmScreen.h"\n', 'feature "leads"'),
            ("another feature, climbing", "app/features/leads/L.cpp", '#include "../crm/CrmScreen.h"\n', 'feature "leads"'),
            ("the route table", "app/features/leads/L.cpp", '#include "features/Pages.h"\n', None),
        ]
        self.check_one_file(cases)

    def test_screens_do_not_call_the_client(self):
        cases = [
            ("screen calls the client", "app/features/leads/LeadsScreen.cpp",
             '#include "core/api/ApiClient.h"\nvoid load() { ApiClient::get(); }\n', "LeadsScreen.cpp:1"),
            ("repository calls the client", "app/features/leads/LeadsRepository.cpp", "void f() { ApiClient::get(); }\n", None),
            ("service calls the client", "app/features/leads/LeadsService.h", "class ApiClient;\n", None),
            ("named in a comment and a string", "app/features/leads/LeadsSheet.cpp",
             '// not ApiClient\nauto s = "ApiClient::get";\n', None),
        ]
        self.check_one_file(cases)

    def test_style_ratchet(self):
        sheet = "void f(QWidget* w) { w->setStyleSheet(QString()); }\n"
        cases = [
            ("as many as allowed", CRM_HEAD + 'QColor a{0x25, 0xD3, 0x66};\n' + sheet * 2, []),
            ("fewer than allowed", CRM_HEAD, []),
            ("one more style sheet", CRM_HEAD + sheet * 3, ["3 setStyleSheet calls, 2 allowed"]),
            ("hex colour in a string", CRM_HEAD + 'auto s = "color: #25D366";\nauto t = "#fff";\n',
             ["2 lines with colour literals, 1 allowed"]),
            ("rgb in a raw string", CRM_HEAD + 'auto s = R"(a { color: rgba(0, 0, 0, 10%); })";\nQColor c(1, 2, 3);\n',
             ["2 lines with colour literals, 1 allowed"]),
            ("global colours and constructors", CRM_HEAD + "auto a = Qt::red;\nauto b = QColor::fromRgb(1, 2, 3);\n",
             ["2 lines with colour literals, 1 allowed"]),
            ("not colours", CRM_HEAD + '#include "features/crm/Add.h"\nauto s = "#add";\nauto t = Qt::transparent;\n'
             "// #ffffff in a comment\nauto n = QColor(Palette::ink);\n", []),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                found = problems({CRM: text})
                self.assertEqual(len(found), len(expected), found)
                for fragment, line in zip(expected, found):
                    self.assertIn(fragment, line)
        with self.subTest("a new file"):
            found = problems({"app/features/leads/LeadsScreen.cpp": 'auto c = QColor("#123456");\n'})
            self.assertEqual(len(found), 1, found)
            self.assertIn("1 lines with colour literals, 0 allowed", found[0])

    def test_tighten_lowers_and_never_raises(self):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**BASE, CRM: CRM_HEAD + "auto a = Qt::red;\n"}.items():
                Path(root, rel).parent.mkdir(parents=True, exist_ok=True)
                Path(root, rel).write_text(text)
            with contextlib.redirect_stdout(io.StringIO()):
                checks.run(root, tighten=True)
            limits = checks.read_ratchet(Path(root, "scripts/checks.ratchet"))
            self.assertEqual(limits, {"features/crm/CrmScreen.cpp": (1, 0)})
            Path(root, CRM).write_text(CRM_HEAD + "auto a = Qt::red;\nauto b = Qt::blue;\n")
            with contextlib.redirect_stdout(io.StringIO()):
                found = checks.run(root, tighten=True)[1]
            self.assertEqual(len(found), 1, found)
            self.assertEqual(checks.read_ratchet(Path(root, "scripts/checks.ratchet")),
                             {"features/crm/CrmScreen.cpp": (1, 0)})

    def test_service_text_reaches_the_screen_capped(self):
        screen = "app/features/billing/CheckoutDialog.cpp"
        head = "class CheckoutDialog {\n  QLabel* _failureText;\n  ServiceLabel* _note;\n};\n"
        cases = [
            # How the checkout and the offline payment showed a refusal in full.
            ("a reply's message kept and set on a label", screen,
             head + "void CheckoutDialog::show() { _failure = reply.message(); _failureText->setText(_failure); }\n",
             "Labels::setText"),
            ("a record's text on a label made here", screen,
             "void f(const Plan& plan) {\n  auto* name = Labels::plain({});\n  name->setText(plan.title);\n}\n",
             "CheckoutDialog.cpp:3"),
            ("a label found by name", screen,
             'void f() { w->findChild<QLabel*>(QStringLiteral("result"))->setText(text); }\n', "Labels::setText"),
            ("a message in a new QLabel", screen, "void f() { auto* l = new QLabel(result.error); }\n", "Labels::plain"),
            ("the capped path", screen,
             head + "void f() { Labels::setText(_failureText, reply.message());\n"
             "  auto* l = Labels::wrapped(listing.error, QStringLiteral(\"error\")); }\n", None),
            ("the kit's own capped label", screen, head + "void f() { _note->setText(reply.message()); }\n", None),
            ("fixed texts", screen,
             head + 'void f(bool busy) { _failureText->setText(QStringLiteral("Payment Failed"));\n'
             '  _failureText->setText(busy ? QStringLiteral("Saving...") : tr("Save") + QStringLiteral("!"));\n'
             "  auto* l = new QLabel(this); _failureText->setText({}); }\n", None),
            ("a text field keeps what it loaded", screen,
             "class F {\n  QLineEdit* _title;\n};\nvoid f(const Product& p) { _title->setText(p.title); }\n", None),
            # The stock dialog's tooltip rendered a product's title as markup.
            ("a record's title as a tooltip", screen, "void f() { subtitle->setToolTip(title); }\n", "Tooltips::setPlain"),
            ("a tooltip shown by hand", screen,
             "void f() { QToolTip::showText(pos, row.name, view); }\n", "Tooltips::setPlain"),
            ("tooltips through the kit", screen,
             'void f() { Tooltips::setPlain(subtitle, title); b->setToolTip(QStringLiteral("Retry"));\n'
             "  QToolTip::showText(pos, Tooltips::plainForm(row.name), view); }\n", None),
            ("a tooltip of the program's own words", screen,
             'QString tipOf(int c) {\n  switch (c) { case 1: return QStringLiteral("Logs (L)");\n'
             '  default: return c ? tr("Edit") : QString(); }\n}\n'
             "void f() { QToolTip::showText(pos, tipOf(control), view); }\n", None),
            ("a tooltip of a record's text through a function", screen,
             'QString tipOf(const Row& r) { return r.empty ? QStringLiteral("None") : r.name; }\n'
             "void f() { QToolTip::showText(pos, tipOf(row), view); }\n", "CheckoutDialog.cpp:2"),
            ("a whole text measured to elide it", screen,
             "void f() { p->drawText(r, 0, QFontMetrics(font).elidedText(v.title, Qt::ElideRight, 90)); }\n",
             "Paint::elided"),
            ("a refusal painted whole", screen, "void f() { p->drawText(r, Qt::TextWordWrap, e.error); }\n",
             "cappedServiceText"),
            ("painted through the kit", screen,
             "void f() { p->drawText(r, 0, Paint::elided(fm, e.error, Qt::ElideRight, 90));\n"
             "  p->drawText(r, Qt::TextWordWrap, cappedServiceText(reply.message())); }\n", None),
            ("the kit itself", "app/shared/controls/Labels.cpp",
             "void setText(QLabel* label, const QString& t) { label->setText(cappedServiceText(t)); }\n", None),
        ]
        self.check_one_file(cases)

    def test_drop_downs_and_accessible_names_take_service_text_capped(self):
        screen = "app/features/crm/CrmDialogs.cpp"
        kit = "ChoiceBox"
        cases = [
            # How the new contact's group, the AI engine's model and the time zones reached Qt whole.
            ("a group's title in a drop-down", screen, "void f(const Group& g) { box->addItem(g.title, g.id); }\n", kit),
            ("a list of model names", screen, "void f() {\n  box->addItems(AiProviders::modelChoices(p, held));\n}\n",
             "CrmDialogs.cpp:2"),
            ("inserted beside an icon", screen, "void f() { box->insertItem(0, Icons::icon(n), row.name, row.id); }\n", kit),
            ("an item renamed", screen, "void f() { box->setItemText(2, zone.label); }\n", kit),
            ("a table of the program's own words", screen,
             "void f() { for (auto& e : kStages) _stage->addItem(QString::fromLatin1(e[0]), e[1]); }\n", kit),
            ("fixed items", screen,
             'void f() { box->addItem(QStringLiteral("Today"), QStringLiteral("today"));\n'
             '  box->addItems({QStringLiteral("Low"), tr("High")});\n'
             '  box->insertItem(0, QIcon(path), QStringLiteral("All")); box->setItemText(1, {}); }\n', None),
            ("through the kit", screen, "void f() { box->addChoice(g.title, g.id); box->setChoiceText(1, z.label); }\n", None),
            ("a layout's items", screen, "void f() { layout->addItem(spacer); grid()->addItem(new QSpacerItem(1, 1), 0, 0); }\n",
             None),
            ("a record's name as an accessible name", screen,
             'void f() { remove->setAccessibleName(QStringLiteral("Delete ") + row.name); }\n', "setCappedAccessibleName"),
            ("a widget naming itself", screen, "Tile::Tile(const QString& t) { setAccessibleName(t); }\n",
             "setCappedAccessibleName"),
            ("accessible names through the kit", screen,
             'void f() { setCappedAccessibleName(b, row.name); b->setAccessibleName(QStringLiteral("Refresh")); }\n', None),
            ("the kit itself", "app/shared/controls/ChoiceBox.cpp",
             "void ChoiceBox::addChoice(const QString& t) { addItem(cappedServiceText(t), t); setAccessibleName(t); }\n", None),
        ]
        self.check_one_file(cases)

    def test_mnemonic_labels(self):
        screen = "app/features/leads/LeadsScreen.cpp"
        cases = [
            ("set after a busy change", screen,
             'void f(bool s) { b->setText(s ? QStringLiteral("Saving...") : QStringLiteral("Save & Sync")); }\n',
             'single "&" handed to setText'),
            ("a menu entry", screen, 'void f(QMenu* m) {\n  m->addAction(tr("Overview & Telemetry"));\n}\n',
             "LeadsScreen.cpp:2"),
            ("a new button", screen, 'auto* b = new QPushButton(icon, QStringLiteral("Install & Restart Now"));\n',
             "QPushButton"),
            ("a button on the stack", screen, 'QPushButton b(QStringLiteral("Save & Sync"));\n', "QPushButton"),
            ("an action", screen, 'auto* a = new QAction(QStringLiteral("Queue & Logs"), this);\n', "QAction"),
            ("a tab", "app/shared/controls/T.cpp", 'void f(QTabBar* t) { t->addTab(u"Plan & Usage"_s); }\n', "addTab"),
            ("a tab renamed", screen, 'void f(QTabWidget* t) { t->setTabText(0, "Plan & Usage"); }\n', "setTabText"),
            ("escaped", screen, 'void f() { b->setText(Mnemonics::escaped(QStringLiteral("Save & Sync"))); }\n', None),
            ("written doubled", screen, 'void f() { b->setText(QStringLiteral("Save && Sync")); }\n', None),
            ("through the kit", screen, 'void f() { Menus::addAction(m, QStringLiteral("A & B"));\n'
             '  Mnemonics::setText(b, QStringLiteral("A & B")); }\n', None),
            ("the title bar's tooltip", screen, 'void f() { titleBar()->addAction(QStringLiteral("info"), '
             'QStringLiteral("About & Releases"), [] {}); }\n', None),
            ("a label's text is not a mnemonic", screen, 'auto* l = Labels::plain(QStringLiteral("Notes & History"));\n', None),
            ("in a comment", screen, '// b->setText("Save & Sync");\nvoid f() { b->setText(text); }\n', None),
        ]
        self.check_one_file(cases)

    def test_record_text_on_labels(self):
        screen = "app/features/commerce/ProductForm.cpp"
        head = "class F {\n  QPushButton* _save;\n  QLineEdit* _title;\n  QAction* _copy;\n};\n"
        cases = [
            # The product form's variant chip drew "Colour: Black & White" with an Alt shortcut.
            ("a record's text in a new button", screen,
             "void f(const Variant& v) {\n  auto* chip = new QPushButton(Icons::icon(QStringLiteral(\"close\"), c, 14),\n"
             '                               v.name + QStringLiteral(": ") + v.value);\n}\n', "ProductForm.cpp:2"),
            ("a record's text on a known button", screen, head + "void f(const Product& p) { _save->setText(p.title); }\n",
             "handed to setText"),
            ("a button made here", screen,
             "void f(const Lead& l) {\n  auto* b = new QPushButton;\n  b->setText(l.stage);\n}\n", "ProductForm.cpp:3"),
            ("a chip's count", screen, 'void f(int n) { _chips->chip(key)->setText(QStringLiteral("Failed (%1)").arg(n)); }\n',
             None),
            ("a chip's record formatted in", screen,
             'void f(const Stage& s) { _chips->chip(key)->setText(QStringLiteral("Stage (%1)").arg(s.title)); }\n',
             "handed to setText"),
            ("counts, sizes and padded numbers formatted in", screen,
             head + "void f(qint64 total, const QList<int>& rows) {\n"
             '  _save->setText(QStringLiteral("Save %1 of %2").arg(rows.size()).arg(total + 1));\n'
             '  _save->setText(QStringLiteral("%1:%2").arg(int(total / 60), 2, 10, QLatin1Char(\'0\')).arg(7));\n}\n', None),
            ("a number beside a record's text", screen,
             head + 'void f(int n, const Lead& l) { _save->setText(QStringLiteral("%1 %2").arg(n).arg(l.name)); }\n',
             "handed to setText"),
            # An int of the same name in another function made the record's name pass for a number.
            ("a record's name that another function declares an int", screen,
             head + "void g() { int name = 3; _save->setText(QString::number(name)); }\n"
             'void f(const QString& name) {\n  _save->setText(QStringLiteral("Remove %1").arg(name));\n}\n',
             "ProductForm.cpp:8"),
            ("a number declared in its own function, a member and a parameter", screen,
             "class F {\n  QPushButton* _save;\n  int _count = 0;\n};\n"
             "void g(const QString& n) { _save->setText(Mnemonics::escaped(n)); }\n"
             "void f(int pages) {\n  const int n = pages * 2;\n"
             '  _save->setText(QStringLiteral("%1 of %2, %3").arg(n).arg(pages).arg(_count));\n}\n', None),
            ("a number in a constructor with its members set", screen,
             head + "F::F(QWidget* parent, int rows) : QWidget(parent), _save(new QPushButton)\n{\n"
             '  _save->setText(QStringLiteral("Save %1").arg(rows));\n}\n'
             'void g(const Lead& rows) { _save->setText(QStringLiteral("Save %1").arg(rows)); }\n', "ProductForm.cpp:10"),
            ("a menu entry of a record", screen, "void f(QMenu* m, const Stage& s) { m->addAction(icon, s.title); }\n",
             "handed to addAction"),
            ("a tab of a record", screen, "void f(QTabWidget* t, const Category& c) { t->addTab(page, c.name); }\n",
             "handed to addTab"),
            ("a tab renamed to a record", screen, "void f(QTabBar* t) { t->setTabText(1, folder.title); }\n",
             "handed to setTabText"),
            ("a feature's own check box passing its label on", screen,
             "CheckBox::CheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}\n", "handed to QCheckBox"),
            ("through the kit", screen,
             head + "void f(const Product& p, QMenu* m) {\n  Mnemonics::setText(_save, p.title);\n"
             "  _save->setText(Mnemonics::escaped(p.title) + QStringLiteral(\" (1)\"));\n"
             "  Menus::addAction(m, p.title);\n  m->addAction(_copy);\n  auto* b = new QPushButton(Mnemonics::escaped(p.sku));\n}\n",
             None),
            ("the program's own words and numbers", screen,
             head + "void f(bool busy, int n) {\n"
             '  _save->setText(busy ? QStringLiteral("Saving...") : QStringLiteral("Save"));\n'
             "  _save->setText(QString::number(n));\n  auto* a = new QPushButton(this);\n  auto* b = new QPushButton(avatarBox);\n"
             "  auto* c = new QToolButton(box);\n}\n", None),
            ("widgets that are not buttons", screen,
             head + "void f(const Product& p) {\n  _title->setText(p.title);\n  field->setText(p.sku);\n"
             "  edit->addAction(Icons::icon(QStringLiteral(\"search\"), c, 18), QLineEdit::LeadingPosition);\n}\n", None),
            ("a class made from a button", "app/features/commerce/ProductForm.h",
             "class CheckBox : public QCheckBox {\n  CheckBox(const QString& text);\n};\n", None),
            ("the kit's own controls", "app/shared/controls/Toggle.cpp",
             "void Toggle::setLabel(const QString& l) { button->setText(l); }\n", None),
        ]
        self.check_one_file(cases)

    def test_record_text_in_titles_items_and_menus(self):
        screen = "app/features/whatsapp/ChatSheets.cpp"
        head = "class S {\n  QAction* _copy;\n  QGroupBox* _box;\n  QDialogButtonBox* _buttons;\n  QListWidgetItem* _item;\n};\n"
        cases = [
            # The media viewer took a customer's file name as its window title, whole.
            ("a file's name as a window title", screen,
             "void f(const Message& m) {\n  dialog->setWindowTitle(m.fileName.value_or(QStringLiteral(\"Image\")));\n}\n",
             "ChatSheets.cpp:2"),
            ("a window title through the kit", screen, "void f(const Message& m) { setCappedWindowTitle(dialog, m.fileName); "
             'setWindowTitle(QStringLiteral("Payload Inspector")); }\n', None),
            # The kit's form and confirm dialogs took their caller's title (a member's or a plan's
            # name) as the window's title, whole.
            ("a kit dialog's title from its caller", "app/shared/dialogs/Sheets.cpp",
             "FormDialog::FormDialog(QWidget* p, const QString& title) : QDialog(p)\n{\n  setWindowTitle(title);\n}\n",
             "Sheets.cpp:3"),
            ("a kit dialog's title from its caller's record", "app/shared/dialogs/Confirm.cpp",
             "ConfirmDialog::ConfirmDialog(const ConfirmSpec& q) { setWindowTitle(q.title); }\n", "setCappedWindowTitle"),
            ("the kit's titles capped or its own", "app/shared/dialogs/Sheets.cpp",
             "FormDialog::FormDialog(const QString& title) {\n  setCappedWindowTitle(this, title);\n"
             '  other->setWindowTitle(QStringLiteral("Confirm Logout"));\n}\n'
             "void setCappedWindowTitle(QWidget* w, const QString& t) {\n"
             '  w->setWindowTitle(cappedServiceText(t).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));\n}\n', None),
            ("a capped title made longer again", "app/shared/dialogs/Sheets.cpp",
             "void f(QWidget* w, const QString& t) { w->setWindowTitle(cappedServiceText(t) + t); }\n", "setCappedWindowTitle"),
            ("a record's text as an accessible description", screen,
             "void f(const Tile& t) { setAccessibleDescription(t.subtitle); }\n", "cappedServiceText"),
            ("an accessible description capped", screen,
             "void f(const Tile& t) { setAccessibleDescription(cappedServiceText(t.subtitle)); }\n", None),
            ("a record's text on an action", screen, head + "void f(const Row& r) { _copy->setText(r.title); }\n",
             "handed to setText"),
            ("a record's text as a submenu", screen, "void f(QMenu* m, const Stage& s) { m->addMenu(s.title); }\n",
             "handed to addMenu"),
            ("a submenu of the program's with an \"&\"", screen,
             'void f(QMenu* m) { m->addMenu(icon, QStringLiteral("Move & Copy")); }\n', 'single "&" handed to addMenu'),
            ("a group box of a record", screen, "void f(const Group& g) { auto* b = new QGroupBox(g.title, this); }\n",
             "handed to QGroupBox"),
            ("a group box retitled", screen, head + "void f(const Group& g) { _box->setTitle(g.title); }\n",
             "handed to setTitle"),
            ("a button box's button of a record", screen,
             head + "void f(const Plan& p) { _buttons->addButton(p.name, QDialogButtonBox::AcceptRole); }\n",
             "handed to addButton"),
            ("a list item made with a record's text", screen,
             "void f(QListWidget* list, const Row& r) { new QListWidgetItem(r.name, list); }\n", "list item made"),
            ("an item model's item of a record", screen,
             "void f(const Row& r) { model->appendRow(new QStandardItem(icon, r.name)); }\n", "list item made"),
            ("a list item renamed", screen, head + "void f(const Row& r) { _item->setText(r.name); }\n", "list item's text"),
            ("through the kit and the program's own words", screen,
             head + "void f(const Row& r, QMenu* m, QListWidget* list) {\n  _copy->setText(Mnemonics::escaped(r.title));\n"
             "  m->addMenu(Mnemonics::escaped(r.title));\n  _box->setTitle(QStringLiteral(\"Details\"));\n"
             "  _buttons->addButton(QDialogButtonBox::Ok);\n  new QListWidgetItem(cappedServiceText(r.name), list);\n"
             "  new QListWidgetItem(list);\n  new QStandardItem(3, 2);\n  _item->setText(QStringLiteral(\"None\"));\n}\n", None),
            ("titles and button groups that are not Qt's labels", screen,
             'void f(const Lead& l) { titleBar()->setTitle(QStringLiteral("Flow Builder & Automations"));\n'
             "  errorPanel()->setTitle(l.name); group->addButton(option, l.role); }\n", None),
        ]
        self.check_one_file(cases)

    def test_file_local_names(self):
        a, b = "app/features/crm/A.cpp", "app/features/leads/B.cpp"
        cases = [
            ("constant in two anonymous namespaces", "namespace {\nconst int kRowHeight = 1;\n}\n",
             "namespace {\nconstexpr int kRowHeight{2};\n}\n", "kRowHeight"),
            ("const at file scope", "const QSize kGap{4, 6};\n", "namespace {\nQSize kGap(1, 2);\n}\n", "kGap"),
            ("class in two sources", "class ElidedLabel : public QLabel {\n  int x;\n};\n",
             "namespace {\nclass ElidedLabel final {\n};\n}\n", "ElidedLabel"),
            ("static function, same parameters", "static QLabel* caption(const QString& text) { return nullptr; }\n",
             "namespace {\nQLabel* caption(const QString& s)\n{\n  return nullptr;\n}\n}\n", "caption(const QString &)"),
            ("overloads with other parameters", "static int count(const Json& j) { return 0; }\n",
             "static int count(const QString& s, int from = 0) { return 0; }\n", None),
            ("enumerators of plain enums", "namespace {\nenum Column { Name, Phone };\n}\n",
             "namespace {\nenum Kind { Phone = 2 };\n}\n", "Phone"),
            ("scoped enumerators", "namespace {\nenum class Column { Name };\n}\n", "namespace {\nenum class Kind { Name };\n}\n",
             None),
            ("different named namespaces", "namespace crm {\nnamespace {\nconst int kGap = 1;\n}\n}\n",
             "namespace leads {\nconst int kGap = 1;\n}\n", None),
            ("members and locals", "class A {\n  static const int kGap = 1;\n  void f();\n};\n"
                                   "void A::f() { static int counter = 0; const int kGap = 2; }\n",
             "class B2 {\n  static const int kGap = 3;\n};\nint g() { static int counter = 1; return counter; }\n", None),
            ("external names", "int shared = 1;\nvoid helper() {}\n", "extern const int shared;\nvoid helper();\n", None),
            ("lambda constant with a body", "namespace {\nconst auto pick = [](int a) { return a; };\n}\n",
             "static auto pick = 3;\n", "pick"),
            ("member initialisers", "namespace {\nstruct S {\n  S();\n  int a;\n};\n}\nS::S() : a{1} { int kIn = 0; }\n",
             "const int kIn = 0;\n", None),
            ("macros and templates", "Q_DECLARE_METATYPE(Foo)\ntemplate <typename T>\nT twice(T v) { return v + v; }\n",
             "namespace {\ntemplate <class T> T twice(T v) { return v; }\n}\n", "twice(T)"),
        ]
        for what, text_a, text_b, expected in cases:
            with self.subTest(what):
                found = problems({a: text_a, b: text_b})
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    self.assertIn(f"name {expected} is defined in", found[0])
                    self.assertIn("app/features/crm/A.cpp", found[0])
                    self.assertIn("app/features/leads/B.cpp", found[0])

    def test_file_local_names_per_target_and_platform(self):
        same = "namespace {\nconst int kGap = 1;\n}\n"
        cases = [
            ("two targets", {"app/core/a/A.cpp": same, "app/features/crm/B.cpp": same}, []),
            ("one target", {"app/ui/A.cpp": same, "app/shared/B.cpp": same}, ["app_ui:"]),
            ("platform pair", {"app/core/p/P_win.cpp": same, "app/core/p/P_posix.cpp": same}, []),
            ("Windows source", {"app/core/p/P_win.cpp": same, "app/core/p/Q.cpp": same}, ["app_core (Windows):"]),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                found = problems(files)
                self.assertEqual(len(found), len(expected), found)
                for fragment, line in zip(expected, found):
                    self.assertTrue(line.startswith(fragment), line)


if __name__ == "__main__":
    unittest.main()
