#pragma once
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

// The round picture of a person or conversation: the picture from the network when it can be
// had, else one letter on a tinted disc. Lists paint it with Avatar::paint from their delegates;
// headers and panes use AvatarView.
namespace Avatar {

struct Style {
    QColor fill;              // the disc behind the letter (and behind a picture with transparency)
    QColor ink;               // the letter
    qreal letterScale = 0.75; // letter height as a share of the radius
    bool boldLetter = true;
};

// The letter look: the letter in `ink` on a light tint of it (the accent when invalid).
Style tinted(const QColor& ink = {});

// The first user-perceived character of `name` (trimmed), upper-cased: a flag, an emoji with
// modifiers or a letter with a combining accent stays whole. `fallback` when the name is blank.
QString initialOf(const QString& name, const QString& fallback);

// True when the address is one the avatar shows a picture for: it begins with "http" and the
// picture loader will fetch it (a bare storage path or a file: address never is).
bool isPictureAddress(const QString& url);

// The font of the letter in a circle of `diameter` logical pixels, from `base`.
QFont letterFont(const QFont& base, qreal diameter, const Style& style);

// Paints the avatar in `circle`: the picture cut to the circle when `picture` is not null,
// else the letter on the fill.
void paint(QPainter& painter, const QRectF& circle, const QString& initial, const QPixmap& picture,
           const Style& style);

// The picture at `url` for a circle of `diameter` logical pixels when the loader has it;
// otherwise asks for it (the loader signals loaded()) and returns a null pixmap.
QPixmap picture(const QString& url, int diameter, qreal devicePixelRatio);

}  // namespace Avatar

class AvatarView : public QWidget {
    Q_OBJECT
public:
    explicit AvatarView(int radius = 20, QWidget* parent = nullptr);

    void setRadius(int radius);
    void setStyle(const Avatar::Style& style);
    void setInitial(const QString& initial);
    // The letter avatar of a person or conversation: the initial of `name` ("?" when blank).
    void setName(const QString& name);
    void setUrl(const QString& url);

    int radius() const { return _radius; }
    QString initial() const { return _initial; }
    QString url() const { return _url; }
    // True while the network picture is what is drawn.
    bool showsPicture() const;

    QSize sizeHint() const override { return {2 * _radius, 2 * _radius}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _radius;
    Avatar::Style _style;
    QString _initial;
    QString _url;
};
