#pragma once
// The chat's top row: back, the contact (avatar, name and number: one control that opens the
// contact sheet), the bot takeover, refresh and templates; while messages are being selected,
// the selection's count with copy and delete in its place.
#include <QWidget>

class AvatarView;
class QLabel;
class QToolButton;

class ChatHeader : public QWidget {
    Q_OBJECT
public:
    ChatHeader(const QString& contactName, const QString& phoneNumber, QWidget* parent = nullptr);

    void setSelecting(bool selecting, int count);
    void setHumanTakeover(bool human);

signals:
    void backPressed();
    void contactPressed();
    void botPressed();
    void refreshPressed();
    void templatesPressed();
    void endSelectionPressed();
    void copyPressed();
    void deletePressed();

private:
    QWidget* buildContactBar(const QString& contactName, const QString& phoneNumber);
    QWidget* buildSelectionBar();

    QWidget* _contactBar = nullptr;
    QWidget* _selectionBar = nullptr;
    QLabel* _selectionCount = nullptr;
    QToolButton* _botButton = nullptr;
    AvatarView* _avatar = nullptr;
};
