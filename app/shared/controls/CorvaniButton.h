#pragma once
#include <QIcon>
#include <QPushButton>
#include <functional>

class Spinner;

// The full-width primary button. While loading it shows a white ring in place of its label (or
// beside a busy text such as "Saving...", when one is given) and ignores presses, so a request
// can never be sent twice. The label is drawn as written: "&" is a character, not a mnemonic.
class CorvaniButton : public QPushButton {
    Q_OBJECT
public:
    CorvaniButton(const QString& label, std::function<void()> onPressed, bool isLoading = false,
                  QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    void setLoading(bool loading, const QString& busyText = {});
    void setLabel(const QString& label);
    // An icon before the label; the spinner takes its place while loading.
    void setLabelIcon(const QIcon& icon);
    bool isLoading() const { return m_loading; }
    QString label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void placeSpinner();
    QString m_label;
    std::function<void()> m_onPressed;
    bool m_loading = false;
    QString m_busyText;
    QIcon m_icon;
    Spinner* m_spinner;
};

// The two ends of a decision, the same size side by side: "Reject" outlined in the danger red,
// the approval filled in the confirmation green with a check before its label.
namespace DecisionLooks {
void reject(QPushButton* button);
void approve(QPushButton* button);
}  // namespace DecisionLooks
