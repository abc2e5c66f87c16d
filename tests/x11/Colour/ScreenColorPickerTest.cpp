// The screen colour picker on a real X server: the still image of the screen, the
// overlay's pointer and keyboard grabs, and a whole pick into the clipboard.
#include "Platform/Clipboard/Clipboard.h"
#include "Platform/ScreenCapture/OverlayScreenColorSampler.h"
#include "Platform/ScreenCapture/ScreenColorOverlay.h"
#include "Platform/Workspace/InMemoryWorkspace.h"
#include "Platform/Workspace/Workspace.h"
#include "Services/Store/ClipRecordStorageService.h"
#include "Services/ColorSamplerService.h"
#include "Storage/Clips/ClipRecordQueries.h"
#include "Storage/Clips/ModelContainer.h"
#include "Storage/Settings/SettingsStore.h"
#include "Utils/ClipboardData/ClipboardMarker.h"

#include "support/ExternalCommand.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

// Drives the screen colour picker with input injected into the X server and checks what comes out
// at both ends: the sampler's callback, and the service's signal, clipboard, stored clip and
// focus. Swatches put known colours at known places, so a click at fixed coordinates has one right
// answer. Each test starts a pick, waits until the overlay holds both grabs, and only then sends
// input. Injected events arrive through the X server, so each outcome is awaited in a running
// event loop rather than read straight after the click or key.
xcb_connection_t *pickerConnection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Root of the first screen on the application's connection. The result of pickerConnection() is
// used unchecked, so this needs a QApplication on the xcb platform.
xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(pickerConnection())).data->root;
}

// Real input through the XTest extension, as a user's mouse and keyboard give it.
void fakeClick(int x, int y, int button = 1)
{
    xcb_connection_t *c = pickerConnection();
    // Detail 0 makes the motion absolute, in root coordinates. It has to come first: the button
    // events below carry no position and take effect wherever the pointer is.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootWindow(), int16_t(x), int16_t(y), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // xcb only queues requests; without the flush they could stay in the client's buffer while the
    // test waits for their effect.
    xcb_flush(c);
}

// XTest takes keycodes, not keysyms, so the keysym is looked up in the server's current keyboard
// mapping and the first keycode that carries it is used. The ASSERT ends only this function, so a
// caller carries on after a failed lookup.
void fakeKey(xcb_keysym_t keysym)
{
    xcb_connection_t *c = pickerConnection();
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    ASSERT_NE(codes, nullptr);
    const xcb_keycode_t code = codes[0];
    // The keycode list is allocated by xcb for the caller, separately from the symbol table, so
    // both are released.
    free(codes);
    xcb_key_symbols_free(symbols);
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

// A borderless window of one colour at a fixed place of the screen.
struct Swatch {
    Swatch(const QColor &color, const QRect &geometry)
    {
        // Bypassing the window manager keeps the window exactly where setGeometry puts it, so the
        // tests can click at literal coordinates.
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, color);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.setGeometry(geometry);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Exposed is not yet drawn: wait until the screen shows the colour.
        const QPoint middle = geometry.center();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Window 0 grabs from the root window, so this sees what is really on screen at
                // that spot, not the widget's own idea of its content. A null grab counts as not
                // drawn yet.
                const QImage pixel =
                    QGuiApplication::primaryScreen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage();
                return !pixel.isNull() && pixel.pixelColor(0, 0) == color;
            },
            30000));
    }
    QWidget window;
};

// Input sent before the overlay has both grabs could go to another window, so tests call this
// between starting a pick and faking input. It runs the event loop while waiting. With no overlay
// at the end it returns null, which callers assert on.
ScreenColorOverlay *waitForGrabbingOverlay(const OverlayScreenColorSampler &sampler)
{
    ScreenColorOverlay *overlay = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto overlays = sampler.overlays();
            overlay = overlays.isEmpty() ? nullptr : overlays.first();
            return overlay && QWidget::keyboardGrabber() == overlay && QWidget::mouseGrabber() == overlay;
        },
        30000));
    return overlay;
}

TEST(ScreenColorPicker, OverlayShowsTheScreenAndPicksWithARealClick)
{
    Swatch blue(QColor(0x33, 0x66, 0x99), QRect(100, 100, 300, 200));
    Swatch orange(QColor(0xFF, 0x88, 0x00), QRect(900, 500, 200, 200));

    OverlayScreenColorSampler sampler;
    // The outer optional tells whether the callback has run; the inner one is the pick itself,
    // empty when cancelled.
    std::optional<std::optional<QColor>> result;
    sampler.show([&](std::optional<QColor> color) { result = color; });
    ScreenColorOverlay *overlay = waitForGrabbingOverlay(sampler);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1440, 900));
    EXPECT_EQ(overlay->colorAt(QPoint(150, 150)), QColor(0x33, 0x66, 0x99));
    EXPECT_EQ(overlay->colorAt(QPoint(1000, 600)), QColor(0xFF, 0x88, 0x00));
    // x 2000 lies beyond the 1440 pixel wide overlay, so there is no colour to report.
    EXPECT_EQ(overlay->colorAt(QPoint(2000, 600)), std::nullopt);

    // The pointer moves the magnifier; the click picks the colour under it.
    fakeClick(1000, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(*result, QColor(0xFF, 0x88, 0x00));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sampler.overlays().isEmpty(); }, 30000));
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

TEST(ScreenColorPicker, EscapeFromTheKeyboardCancels)
{
    OverlayScreenColorSampler sampler;
    std::optional<std::optional<QColor>> result;
    sampler.show([&](std::optional<QColor> color) { result = color; });
    ASSERT_NE(waitForGrabbingOverlay(sampler), nullptr);
    fakeKey(0xff1b); // Escape
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sampler.overlays().isEmpty(); }, 30000));
}

TEST(ScreenColorPicker, PickLandsOnTheClipboardWithTheMarkerAndInTheHistory)
{
    Swatch swatch(QColor(0x12, 0x34, 0x56), QRect(500, 300, 200, 150));
    SettingsStore::shared().setValue(SettingsKeys::screenColorOutputFormat, ColorFormat::hsl);
    auto container = ModelContainer::inMemory();
    auto clips = ClipRecordStorageService::create(container);
    auto deps = ColorSamplerService::applicationDependencies(clips, nullptr, nullptr);
    // The cast proves that the application's own wiring uses the overlay sampler, and gives access
    // to its overlays for the wait below.
    auto sampler = std::dynamic_pointer_cast<OverlayScreenColorSampler>(deps.sampler);
    ASSERT_NE(sampler, nullptr);
    InMemoryWorkspace workspace;
    deps.workspace = &workspace;
    ColorSamplerService service(deps);
    QSignalSpy saved(&service, &ColorSamplerService::colorSaved);

    service.pickColorFromScreen();
    ASSERT_NE(waitForGrabbingOverlay(*sampler), nullptr);
    fakeClick(600, 350);
    // The click has only been sent to the server so far; its events are handled in the loop that
    // wait() runs, so the signal cannot come before it.
    ASSERT_TRUE(saved.wait(30000));

    // From 18, 52, 86: lightness (86 + 18) / 510 = 20.39%, saturation (86 - 18) / (86 + 18) =
    // 65.38%, hue 60 * (4 + (18 - 52) / 68) = 210.
    const QString expected = QStringLiteral("hsl(210 65.38% 20.39%)");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    EXPECT_TRUE(ClipboardMarker::hasMarker(Clipboard::general()));
    const auto id = saved.first().first().value<std::optional<QUuid>>();
    ASSERT_TRUE(id.has_value());
    ClipRecordQueries queries(container);
    const auto record = queries.record(*id);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->text, expected);
    // The record's colour stays in rgba form whatever the output format; only its text follows the
    // setting.
    EXPECT_EQ(record->color, QStringLiteral("rgba(18, 52, 86, 1)"));
    EXPECT_EQ(record->colorFormat, ColorFormat::hsl);
    SettingsStore::shared().remove(SettingsKeys::screenColorOutputFormat);
}

// The application the user was in gets the keyboard focus back once the pick is
// over, although the overlay took the focus for itself.
TEST(ScreenColorPicker, FocusReturnsToThePreviousApplication)
{
    pelutest::BackgroundProgram other;
    ASSERT_TRUE(other.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+700+400"),
                                                        QStringLiteral("another application")}));
    const pelutest::CommandResult find =
        pelutest::runCommand(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--class"), QStringLiteral("xmessage")},
                             std::chrono::seconds(60));
    // xdotool prints one window id per line, in decimal, which is why toUInt() can read it below.
    const QString window = QString::fromLatin1(find.output).split(QLatin1Char('\n')).first().trimmed();
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(pelutest::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}));

    Workspace &workspace = Workspace::shared();
    const std::optional<RunningApplication> before = workspace.frontmostApplication();
    ASSERT_TRUE(before.has_value());
    // Makes sure the workspace sees the xmessage window as frontmost before the pick, or the
    // comparison at the end would prove nothing.
    ASSERT_EQ(before->window, window.toUInt());

    auto container = ModelContainer::inMemory();
    auto clips = ClipRecordStorageService::create(container);
    auto deps = ColorSamplerService::applicationDependencies(clips, nullptr, nullptr);
    auto sampler = std::dynamic_pointer_cast<OverlayScreenColorSampler>(deps.sampler);
    ColorSamplerService service(deps);
    QSignalSpy saved(&service, &ColorSamplerService::colorSaved);

    service.pickColorFromScreen();
    ASSERT_NE(waitForGrabbingOverlay(*sampler), nullptr);
    // Any colour will do here; the click only has to end the pick.
    fakeClick(50, 50);
    ASSERT_TRUE(saved.wait(30000));
    // Focus may move back after the signal, and for a moment no application may be frontmost,
    // hence the wait and the check for an empty value.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto now = workspace.frontmostApplication();
            return now && now->window == before->window;
        },
        30000));
}

} // namespace
