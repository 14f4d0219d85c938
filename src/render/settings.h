/*
 * Stores display, projection and depth values behind plain getters and setters and starts each
 * from a default, so an object can be built in one go or filled in setter by setter. No value is
 * checked or clamped, and no setter acts on a window or renderer: a change counts once some code
 * reads the object again.
 */
#pragma once

#include "db/dbtypename.h"

#include <cstdint>

namespace lyr {

/// What configures a renderer: screen size, full-screen wish, colour and depth bits, the perspective
/// projection and the depth handling of the viewport mapping. A plain copyable value.
class Settings {
public:
    Settings() = default;
    // The numeric arguments convert into one another silently, so two swapped ones, such as znear
    // and zfar, still compile.
    Settings(uint32_t width, uint32_t height, bool fullscreen, uint8_t bpp, uint8_t depth, float fov, float znear,
             float zfar, bool ztest, float ztestvalue)
        : m_width(width), m_height(height), m_is_fullscreen(fullscreen), m_bpp(bpp), m_depth(depth), m_fov(fov),
          m_znear(znear), m_zfar(zfar), m_ztest(ztest), m_ztestvalue(ztestvalue)
    {
    }

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    bool isFullscreen() const { return m_is_fullscreen; }
    uint8_t bpp() const { return m_bpp; }
    uint8_t depth() const { return m_depth; }
    float fov() const { return m_fov; }
    float znear() const { return m_znear; }
    float zfar() const { return m_zfar; }
    bool ztest() const { return m_ztest; }
    float ztestvalue() const { return m_ztestvalue; }

    void setScreenWidth(uint32_t width) { m_width = width; }
    void setScreenHeight(uint32_t height) { m_height = height; }
    void setIsFullscreen(bool fullscreen) { m_is_fullscreen = fullscreen; }
    void setBPP(uint8_t bpp) { m_bpp = bpp; }
    void setDepth(uint8_t depth) { m_depth = depth; }
    void setFoV(float fov) { m_fov = fov; }
    void setZNear(float znear) { m_znear = znear; }
    void setZFar(float zfar) { m_zfar = zfar; }
    void setZTest(bool ztest) { m_ztest = ztest; }
    void setZTestValue(float value) { m_ztestvalue = value; }

private:
    uint32_t m_width = 800;
    uint32_t m_height = 600;
    bool m_is_fullscreen = false;
    // Colour and depth bits are eight-bit numbers: a larger argument wraps on conversion, so
    // setBPP(256) stores 0.
    uint8_t m_bpp = 24;
    uint8_t m_depth = 8;
    float m_fov = 45.0f;
    float m_znear = 0.1f;
    float m_zfar = 100.0f;
    bool m_ztest = false;
    // Kept apart from the flag: setZTest(false) leaves this number as it was.
    float m_ztestvalue = 0.8f;
};

}  // namespace lyr

LYR_DB_TYPENAME("lyr::Settings", false, lyr::Settings);
