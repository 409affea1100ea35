#pragma once

#include <QFont>
#include <QLineEdit>
#include <QPixmap>

#include <functional>

// The panel's search field. Escape clears a typed query, as a Mac search field does; with
// nothing typed the key goes on to the window. Its clear button ("panel.search.clear") shows
// exactly while there is text: Qt's own fades out after the text goes, and a field emptied
// while the panel is hidden showed it again on the next showing.
//
// The prompt shown while nothing is typed is drawn where, and as, Qt draws a line edit's
// placeholder, but from a picture made once per text, font, colour and width: Qt lays the
// placeholder out three times at every paint, and the caret's blink repaints the field twice a
// second for as long as the panel stays open. The field draws its white, rounded background and
// its border itself (a style sheet would cost each blink its rules and its border's path), and
// the picture on that white.
class PanelSearchField : public QLineEdit {
public:
    explicit PanelSearchField(QWidget* parent = nullptr);

    // Shows `text` without reporting it through onQueryChanged. The clear button follows it as
    // it follows typing (blocking the field's signals would leave it behind).
    void replaceQuietly(const QString& text);

    // The caret after the text, nothing selected. Moving the caret ends a composition: Qt drops
    // the pre-edit text itself, with no input method event when the input method does not
    // answer, so the prompt's rule hears of it here.
    void placeCaretAtEnd();

    // The prompt, also the field's accessible description (as Qt describes a line edit by its
    // placeholder).
    void setPrompt(const QString& prompt);
    // How many times the prompt's picture was drawn.
    int promptPicturesDrawn() const { return picturesDrawn; }

    // Told of every change of the text but those made by replaceQuietly.
    std::function<void(const QString&)> onQueryChanged;

    static constexpr int cornerRadius = 7;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the prompt shows now, by Qt's rule for a placeholder.
    bool showsPrompt() const;
    void setComposing(bool composes);
    void paintPrompt(QPainter& painter);

    bool quiet = false;
    // Pre-edit text shows: an input method composes.
    bool composing = false;
    QString promptText;
    Qt::LayoutDirection promptDirection = Qt::LeftToRight;
    // The picture and what it was drawn for.
    struct PromptPicture {
        QPixmap pixmap;
        QFont font;
        QRgb colour = 0;
        int width = -1;
        qreal devicePixelRatio = 0;
        Qt::Alignment alignment;
        // The height Qt gives the prompt's line.
        int lineHeight = 0;
    } picture;
    int picturesDrawn = 0;
};
