#pragma once
// The program's windows with the bank copy window up, reached through the
// main window's COPY label, a pointer for each window, seeded random banks
// and a palette in which every index has its own colour.

#include "windows/BankCopy.h"
#include "MainWindowFixture.h"
#include "Printers.h"
#include "windows/BankCopyWindow.h"
#include "ui_BankCopyWindow.h"

#include <QCoreApplication>

#include <random>
#include <vector>

class BankCopyWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        BankCopyBlock.reset();
        Start();
        form().previewTimer.stop();
        std::independent_bits_engine<std::mt19937, 8, unsigned> bytes(20261217);
        for (std::size_t i = 0; i < kCanvasBytes; ++i) editor.canvas[i] = static_cast<std::uint8_t>(bytes());
        // 0x00BBGGRR: red i, green 255 - i; never white, never pure red.
        for (std::uint32_t i = 0; i < 256; ++i) ColorTable[i] = i | (255 - i) << 8 | 0x40u << 16;
        EnterWithCopy();
    }

    void TearDown() override
    {
        copyPointer.reset();
        FailNextBlockAllocations(0);
        BankCopyBlock.reset();
        MainWindowFixture::TearDown();
    }

    BankCopyWindow& copyForm() { return *windows->bankCopy; }
    Ui::BankCopyWindow& copyUi() { return windows->bankCopy->ui(); }

    // COPY on the main window; the bank copy window is then the active one.
    void EnterWithCopy()
    {
        ASSERT_TRUE(form().isVisible());
        pointer->click(Qt::LeftButton, At(ui().copyLabel));
        QCoreApplication::processEvents();
        ASSERT_TRUE(copyForm().isVisible());
        ASSERT_FALSE(form().isVisible());
        copyPointer = std::make_unique<platform::PointerDriver>(copyForm());
    }

    // EDIT on the bank copy window.
    void LeaveWithEdit()
    {
        copyPointer->click(Qt::LeftButton, AtCopy(copyUi().editLabel));
        QCoreApplication::processEvents();
        ASSERT_FALSE(copyForm().isVisible());
        ASSERT_TRUE(form().isVisible());
        copyPointer.reset();
    }

    // Client point of the bank copy window at pane coordinates `p` of the
    // source pane (0) or the target pane (1).
    static QPoint PanePoint(int pane, QPoint p) { return QPoint(pane == 0 ? 8 : 304, 136) + p; }
    QPoint AtCopy(const QWidget* control) { return control->mapTo(&copyForm(), QPoint(2, 2)); }
    platform::ClickLabel* SourceLabel(std::size_t i)
    {
        platform::ClickLabel* row[] = {copyUi().sourceBank0, copyUi().sourceBank1, copyUi().sourceBank2, copyUi().sourceBank3,
                                       copyUi().sourceBank4, copyUi().sourceBank5, copyUi().sourceBank6, copyUi().sourceBank7};
        return row[i];
    }
    platform::ClickLabel* TargetLabel(std::size_t i)
    {
        platform::ClickLabel* row[] = {copyUi().targetBank0, copyUi().targetBank1, copyUi().targetBank2, copyUi().targetBank3,
                                       copyUi().targetBank4, copyUi().targetBank5, copyUi().targetBank6, copyUi().targetBank7};
        return row[i];
    }

    // What the screen shows for palette index `index`, as 0xRRGGBB.
    static QRgb ScreenColour(int index)
    {
        const std::uint32_t bgr = ColorTable[static_cast<std::size_t>(index)];
        return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    }

    static std::vector<std::uint8_t> Canvas() { return {editor.canvas, editor.canvas + kCanvasBytes}; }

    // The block holds exactly the canvas rectangle `area`, header included.
    static ::testing::AssertionResult BlockHolds(const Rect& area)
    {
        const std::uint8_t* block = BankCopyBlock.get();
        if (!block) return ::testing::AssertionFailure() << "the block is empty";
        const int w = BankCopyWidth(block);
        const int h = BankCopyHeight(block);
        if (w != area.width() || h != area.height() || BankCopyByteCount(block) != static_cast<std::uint32_t>(w * h))
            return ::testing::AssertionFailure() << "the block is " << w << "x" << h << " (" << BankCopyByteCount(block)
                                                 << " bytes), expected " << ::testing::PrintToString(area);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (block[kBankCopyHeaderBytes + y * w + x] != CanvasPixel(editor.canvas, area.left + x, area.top + y))
                    return ::testing::AssertionFailure() << "block pixel (" << x << ", " << y << ") differs";
        return ::testing::AssertionSuccess();
    }

    // No canvas byte changed since `before` outside the given rectangles.
    static ::testing::AssertionResult ChangedOnlyInside(const std::vector<std::uint8_t>& before, const Rect& area,
                                                        const Rect& other = {})
    {
        for (int y = 0; y < kCanvasSide; ++y)
            for (int x = 0; x < kCanvasSide; ++x)
                if (before[static_cast<std::size_t>(y * kCanvasSide + x)] != CanvasPixel(editor.canvas, x, y) &&
                    !area.contains(x, y) && !other.contains(x, y))
                    return ::testing::AssertionFailure() << "canvas (" << x << ", " << y << ") changed";
        return ::testing::AssertionSuccess();
    }

    // Whether some pixel of `rect` is within a little of `rgb` (text is
    // smoothed at its edges).
    static bool HasColour(const QImage& image, const QRect& rect, QRgb rgb)
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (std::abs(qRed(p) - qRed(rgb)) < 24 && std::abs(qGreen(p) - qGreen(rgb)) < 24 &&
                    std::abs(qBlue(p) - qBlue(rgb)) < 24)
                    return true;
            }
        return false;
    }

    std::unique_ptr<platform::PointerDriver> copyPointer;
};
