/*
 * Tests for the overflow panel's small controls: the two-part scope switch, the search field, the
 * sample app icons, the panel symbols and the row hot-key button. Each test calls application()
 * before making widgets, constructs one control alone or inside an OverflowPanelView, and drives
 * it with QTest clicks or directly sent key events. The search field is checked pixel by pixel
 * against a plain QLineEdit that is given the same style sheet, font, size, icons and placeholder,
 * with onWhite and largestChannelDifference doing the rendering and the comparison.
 */
#include "PanelTestSupport.h"
#include "ui/QuickOpenPanel/OverflowPanelView.h"
#include "ui/QuickOpenPanel/OverflowRowHotKeyButton.h"
#include "ui/QuickOpenPanel/PanelScopeControl.h"
#include "ui/QuickOpenPanel/PanelSearchField.h"
#include "ui/QuickOpenPanel/PanelSymbols.h"
#include "ui/QuickOpenPanel/SampleAppIconFactory.h"

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using Parlowen::OverflowPanelScope;
using namespace PanelTesting;

// The control is 408 wide, so its halves split at x = 204. The first click lands in the half that
// is already selected and must not call onChange. The click at 300 selects the other half. The
// click at 203 is the left half's last column and switches back.
TEST(PanelScopeControl, ClickOnTheOtherHalfSwitchesOnlyThen) {
    application();
    PanelScopeControl control;
    control.resize(408, PanelScopeControl::controlHeight);
    std::vector<OverflowPanelScope> changes;
    control.onChange = [&](OverflowPanelScope scope) { changes.push_back(scope); };
    control.show();

    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_TRUE(changes.empty());
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(300, 12));
    EXPECT_EQ(changes, std::vector{OverflowPanelScope::allRightSide});
    EXPECT_EQ(control.selectedScope, OverflowPanelScope::allRightSide);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(203, 12));
    EXPECT_EQ(changes.back(), OverflowPanelScope::hiddenOnly);
}

// Worked numbers for 200 x 25 bounds: the track is 24 high, centred with a 0.5 offset. The pill is
// inset 2 on each side, giving 98 = 100 - 2 wide and 20 = 24 - 4 high. For the right half the pill
// starts at 100 and ends 2 short of the edge, at 198.
TEST(PanelScopeControl, PillSitsInTheSelectedHalf) {
    const QRectF bounds(0, 0, 200, 25);
    const auto hidden = PanelScopeControl::geometry(bounds, OverflowPanelScope::hiddenOnly);
    EXPECT_EQ(hidden.track, QRectF(0, 0.5, 200, 24));
    EXPECT_EQ(hidden.selectedPill, QRectF(2, 2.5, 98, 20));
    const auto all = PanelScopeControl::geometry(bounds, OverflowPanelScope::allRightSide);
    EXPECT_EQ(all.selectedPill, QRectF(100, 2.5, 98, 20));
}

// The largest difference of one colour channel between two pictures of one size, over the
// pixels for which `counts` holds.
int largestChannelDifference(const QImage& first, const QImage& second,
                             const std::function<bool(int, int)>& counts) {
    // Both images are converted to ARGB32 so that pixel() gives comparable 8-bit channels whatever
    // format each was rendered in. The loop walks only the first image's size, so callers must
    // make sure the sizes are equal first.
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!counts(x, y)) {
                continue;
            }
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// A widget as it shows on the panel's white.
QImage onWhite(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Only DrawChildren is passed and DrawWindowBackground is not, so the widget's own window
    // background is not painted; the white fill underneath stands in for the panel's background.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The field draws itself as a line edit with a style sheet drew it, and its prompt from a
// picture, where and as Qt draws a placeholder: the panel's field beside a plain line edit with
// that style sheet, the same font, size and search symbol, and the prompt as its placeholder.
TEST(PanelSearchField, LooksAsAStyledLineEditWithAPlaceholder) {
    application();
    const struct {
        const char* name;
        QString prompt;
        QSize size;
        QString typed;
    } cases[] = {
        {"the panel's", QStringLiteral("Search menu bar apps..."), {408, 30}, {}},
        {"cut at the end",
         QStringLiteral("Search every menu bar app by its name or title"),
         {160, 30},
         {}},
        {"right to left", QString::fromUtf8("\u05D7\u05D9\u05E4\u05D5\u05E9 abc"), {408, 30}, {}},
        {"an odd height", QStringLiteral("Search"), {408, 29}, {}},
        {"too short for its line", QStringLiteral("Search"), {408, 16}, {}},
        {"a query typed", QStringLiteral("Search"), {408, 30}, QStringLiteral("dr")},
    };
    for (const auto& each : cases) {
        OverflowPanelView view;
        PanelSearchField& field = *view.searchField;
        field.setPrompt(each.prompt);
        field.setFixedSize(each.size);
        field.replaceQuietly(each.typed);
        QLineEdit plain(&view);
        plain.setFont(field.font());
        plain.setFixedSize(each.size);
        // Only visible actions are copied. The clear action goes to the trailing edge and every
        // other action to the leading edge, so the plain edit carries the same icons in the same
        // places.
        for (QAction* action : field.actions()) {
            if (action->isVisible()) {
                plain.addAction(action->icon(),
                                action->objectName() == QStringLiteral("panel.search.clear")
                                    ? QLineEdit::TrailingPosition
                                    : QLineEdit::LeadingPosition);
            }
        }
        plain.setStyleSheet(QStringLiteral(
            "QLineEdit { background: white; border: 1px solid #d9dde5; border-radius: 7px;"
            " padding: 0 6px; color: #111318; }"));
        plain.setPlaceholderText(each.prompt);
        plain.setText(each.typed);
        const QImage drawn = onWhite(field);
        const QImage expected = onWhite(plain);
        ASSERT_EQ(drawn.size(), expected.size()) << each.name;
        // The same pixels but for the corners' arcs, which are antialiased a shade apart.
        const auto inCorner = [&](int x, int y) {
            constexpr int corner = PanelSearchField::cornerRadius;
            return (x < corner || x >= each.size.width() - corner) &&
                   (y < corner || y >= each.size.height() - corner);
        };
        // Everywhere off the corners the two images may differ by at most 2 per channel. Inside
        // the corners the antialiased arcs may differ by up to 24.
        EXPECT_LE(largestChannelDifference(drawn, expected,
                                           [&](int x, int y) { return !inCorner(x, y); }),
                  2)
            << each.name;
        EXPECT_LE(largestChannelDifference(drawn, expected, inCorner), 24) << each.name;
        // What the prompt says is told to assistive software.
        EXPECT_EQ(field.accessibleDescription(), each.prompt) << each.name;
    }
}

// The prompt's picture is drawn once, however often the caret blinks; it goes with a typed
// query and comes back with the query cleared.
TEST(PanelSearchField, PromptIsDrawnOnceAndOnlyWhileNothingIsTyped) {
    application();
    OverflowPanelView view;
    PanelSearchField& field = *view.searchField;
    // This grab paints the prompt picture for the first time. The five later grabs of just the
    // caret rectangle stand in for the blink repaints, and they must reuse that picture.
    const QImage empty = field.grab().toImage();
    for (int blink = 0; blink < 5; ++blink) {
        field.grab(field.inputMethodQuery(Qt::ImCursorRectangle).toRect());
    }
    EXPECT_EQ(field.promptPicturesDrawn(), 1);
    field.replaceQuietly(QStringLiteral("x"));
    // The typed text must hide the prompt. After the text is cleared, the image must match the
    // first grab exactly, with the picture still drawn only once.
    EXPECT_NE(field.grab().toImage(), empty);
    field.replaceQuietly(QString());
    EXPECT_EQ(field.grab().toImage(), empty);
    EXPECT_EQ(field.promptPicturesDrawn(), 1);
}

TEST(SampleAppIconFactory, InitialsAndColours) {
    application();
    // Rows cover a leading digit, a trailing number, empty and blank names that both give "?",
    // accented letters, doubled spaces, and emoji. The emoji with a skin-tone modifier must stay
    // whole rather than be split into its code points.
    const std::pair<const char*, const char*> rows[] = {
        {"1Password", "1P"},
        {"1Password 7", "1P"},
        {"Google Drive", "GD"},
        {"Dropbox", "D"},
        {"", "?"},
        {"   ", "?"},
        {"\u00E9lan vital", "\u00E9v"},
        {"memory  monitor", "mm"},
        {"\U0001F44D\U0001F3FDApp", "\U0001F44D\U0001F3FD"},
        {"\U0001F600 Face", "\U0001F600F"},
    };
    for (const auto& [name, initials] : rows) {
        EXPECT_EQ(SampleAppIconFactory::initials(QString::fromUtf8(name)),
                  QString::fromUtf8(initials))
            << name;
    }
    // The same name must always give the same colour; these exact values pin the name-to-colour
    // mapping down.
    EXPECT_EQ(SampleAppIconFactory::color("Tailscale"), QColor(11, 132, 229));
    EXPECT_EQ(SampleAppIconFactory::color("Dropbox"), QColor(19, 174, 117));
    EXPECT_EQ(SampleAppIconFactory::icon("Dropbox").size(), QSize(30, 30));
}

TEST(PanelSymbols, EverySymbolOfThePanelLoads) {
    application();
    for (const char* name :
         {"arrow.clockwise", "gearshape", "star", "star.fill", "keyboard", "command",
          "checkmark.circle", "magnifyingglass", "person.crop.circle.badge.exclamationmark"}) {
        // Every listed name must load, and at exactly the requested 14 x 14. An unknown name gives
        // a null pixmap rather than a placeholder.
        const QPixmap image = PanelSymbols::image(name, 14, Qt::red);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), QSize(14, 14)) << name;
    }
    EXPECT_TRUE(PanelSymbols::image("no.such.symbol", 14, Qt::red).isNull());
}

} // namespace

namespace {

TEST(OverflowRowHotKeyButton, TakesOnlyChordsWithAModifier) {
    application();
    OverflowRowHotKeyButton button;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> captured;
    button.onCapture = [&](std::uint32_t key, std::uint32_t modifiers) {
        captured.emplace_back(key, modifiers);
    };
    // QKeyEvent starts out accepted, so press reports false only when the button's handler ignored
    // the event.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&button, &event);
        return event.isAccepted();
    };
    // Escape alone is the panel's; with Shift it is a chord (Escape 53, Carbon Shift 0x200).
    EXPECT_FALSE(press(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(press(Qt::Key_Escape, Qt::ShiftModifier));
    // Ctrl is Command: Command-W closes the window instead.
    EXPECT_FALSE(press(Qt::Key_W, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier));
    // Escape comes through as 53 and W as 13. Since Shift alone gives 0x200, Control contributes
    // 0x100 to the second chord. The two presses that were refused captured nothing.
    EXPECT_EQ(captured, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                            {53, 0x200}, {13, 0x100 | 0x200}}));
}

} // namespace
