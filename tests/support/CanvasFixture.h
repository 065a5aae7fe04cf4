#pragma once
// A fresh editor record and a zeroed canvas for each test, without windows.

#include "StoreReset.h"

#include <gtest/gtest.h>

class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEditorStores();
        ASSERT_TRUE(AllocatePictureCanvas());
    }
    void TearDown() override { ResetEditorStores(); }

    std::uint8_t& Pixel(int x, int y) { return CanvasPixel(editor.canvas, x, y); }
};
