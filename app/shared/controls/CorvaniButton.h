#pragma once
#include <QPushButton>
#include <functional>

class Spinner;

// The full-width primary button. While loading it shows a white ring in place of its label
// and ignores presses, so a request can never be sent twice.
class CorvaniButton : public QPushButton {
    Q_OBJECT
public:
    CorvaniButton(const QString& label, std::function<void()> onPressed, bool isLoading = false,
                  QWidget* parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    QString label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    QString m_label;
    std::function<void()> m_onPressed;
    bool m_loading = false;
    Spinner* m_spinner;
};
