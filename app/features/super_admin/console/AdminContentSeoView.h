#pragma once
#include "core/json/Json.h"
#include "shared/page/DataPage.h"

#include <QPointer>

class CorvaniTextArea;
class FormDialog;
class QPlainTextEdit;
class FailureNotice;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TabStrip;

// The platform's public web presence under four tabs: translation languages and their
// coverage, the CMS pages with a form for a new one, the custom CSS and JavaScript, and the
// technical SEO overview.
class AdminContentSeoView : public DataPage {
    Q_OBJECT
public:
    explicit AdminContentSeoView(QWidget* parent = nullptr);

    TabStrip* tabs() const { return _tabs; }
    QPlainTextEdit* cssField() const;
    QPlainTextEdit* jsField() const;
    QPushButton* saveStylingButton() const { return _saveStyling; }

    // "Add Page": the form, sent on "Save Page"; returns the open dialog.
    FormDialog* createNewPage();
    void saveStyling();

    // Coverage as the card writes it ("42.0", "99.5") and the bar's fill 0..1.
    static QString coverageText(double coverage);
    static double coverageFill(double coverage);

protected:
    QCoro::Task<> load() override;

private:
    QWidget* scrollPage(QWidget* inner);
    void buildLanguagesTab(const Json& rows);
    void buildPagesTab(const Json& rows);
    QWidget* buildStylingTab();
    void buildSeoTab(const std::optional<Json>& seo);
    QCoro::Task<> sendStyling();
    static QCoro::Task<bool> submitNewPage(QPointer<AdminContentSeoView> self, QPointer<FormDialog> dialog,
                                           QString title, QString slug, QString content);
    void replaceTab(int index, QWidget* page);

    TabStrip* _tabs;
    QStackedWidget* _pages;
    CorvaniTextArea* _css = nullptr;
    CorvaniTextArea* _js = nullptr;
    QPushButton* _saveStyling = nullptr;
    FailureNotice* _stylingNotice = nullptr;
    bool _stylingEdited = false;  // since the last load or save
    bool _fillingStyling = false;
};
