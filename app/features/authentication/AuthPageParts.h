#pragma once
#include "shared/controls/CorvaniTextField.h"

#include <QCheckBox>
#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class CorvaniButton;
class ServiceLabel;

// Pieces the sign-in, registration and recovery pages share, so the three look alike.
namespace authui {

// The red panel above a form that carries the last failure; hidden while it has no text.
// The gap under it belongs to it, so a hidden panel leaves no hole in the form.
class ErrorPanel : public QWidget {
    Q_OBJECT
public:
    explicit ErrorPanel(QWidget* parent = nullptr);
    void setError(const QString& text);  // empty hides the panel
    QString text() const;

private:
    ServiceLabel* m_text;
};

// The white card of a page; its column is where the page adds its rows.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column;
};

// A check box drawn in the theme: a rounded box that fills with the accent when ticked. A
// press anywhere on it, label included, flips it.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& text = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// Makes `page` one of these pages, named `objectName`: the page background, a title bar with a
// back button unless `title` is empty, and `card` centred as centredScroll does it, `below` under
// it. Focus given to the page goes to `focus`. Returns the scroll area.
QScrollArea* setUpPage(QWidget* page, const QString& objectName, const QString& title, Card* card, int maxWidth,
                       QWidget* focus, QWidget* below = nullptr);
// Leads back to the page under `page`, unless another page has been opened over it meanwhile.
void closePage(QWidget* page);

// A form field named `objectName`.
CorvaniTextField* field(const char* objectName, const QString& label, const QString& hint, bool isPassword,
                        CorvaniTextField::KeyboardType kind, const QString& icon, CorvaniTextField::Validator rule);
// An e-mail address wants an "@" and a "."; the service judges the rest. `missing` is the
// message for a blank entry, `invalid` for one without them.
CorvaniTextField::Validator emailRule(const QString& missing, const QString& invalid);

// A scroll area that keeps `card` centred (at most `maxWidth` wide) with `below` under it;
// a window too small for the card scrolls instead of clipping it.
QScrollArea* centredScroll(Card* card, int maxWidth, QWidget* below = nullptr);

// The product logo, or the fallback icon in the accent green when the asset is missing.
QLabel* logo(int size, const QString& fallbackIcon);
// A symbol in the accent green on a soft round badge.
QLabel* badge(const QString& icon, int size);
QLabel* title(const QString& text, int pixelSize = 24);
QLabel* muted(const QString& text, bool centred = true);
// A bold accent-green text button.
QPushButton* link(const QString& text, const QString& objectName);
// "Prefix " followed by `linkButton`, centred on one line.
QWidget* promptWithLink(const QString& prefix, QPushButton* linkButton);

// The final view of a page after its request succeeded: symbol, title, message, one button.
class SuccessView : public QWidget {
    Q_OBJECT
public:
    SuccessView(const QString& icon, const QString& title, const QString& buttonLabel, QWidget* parent = nullptr);
    void setMessage(const QString& text);
    CorvaniButton* button() const { return m_button; }

private:
    QLabel* m_message;
    CorvaniButton* m_button;
};

// The card of a page whose form, once the page's request went through, gives way to a
// SuccessView whose "Back to Sign In" button closes `page`.
class FormCard : public Card {
    Q_OBJECT
public:
    FormCard(const QString& formName, const QString& successIcon, const QString& successTitle, QWidget* page);
    QVBoxLayout* form() const { return m_form; }  // where the page adds the rows of its form
    // Hides the form and shows `message` in its place, from the top of the page.
    void showSuccess(const QString& message);

private:
    QWidget* m_formView;
    QVBoxLayout* m_form;
    SuccessView* m_successView;
};

}  // namespace authui
