#pragma once
// The Win32 window's frame rules as pure functions: sizes in logical pixels scaled to a monitor's DPI, and
// which part of an undecorated window a point is over (its own resize borders; the page draws the rest).

#include <windows.h>

namespace velkor::shell::windows {

/// The DPI at which one logical pixel is one physical pixel.
inline constexpr UINT kBaseDpi = USER_DEFAULT_SCREEN_DPI;

/// `logical` pixels at `dpi`, rounded to the nearest pixel (as the system's MulDiv does).
constexpr int scale_to_dpi(int logical, UINT dpi) noexcept {
  const long long scaled = static_cast<long long>(logical) * dpi;
  return static_cast<int>((scaled + (scaled >= 0 ? kBaseDpi / 2 : -static_cast<long long>(kBaseDpi / 2))) /
                          static_cast<long long>(kBaseDpi));
}

/// What an undecorated window is at screen point `at`: a resize border or corner within `border` pixels of
/// its edges while it can be resized, its client area elsewhere, nothing outside it.
constexpr LRESULT frame_hit_test(const RECT& window, POINT at, int border, bool resizable) noexcept {
  if (at.x < window.left || at.x >= window.right || at.y < window.top || at.y >= window.bottom) return HTNOWHERE;
  if (!resizable || border <= 0) return HTCLIENT;
  const bool left = at.x < window.left + border;
  const bool right = at.x >= window.right - border;
  const bool top = at.y < window.top + border;
  const bool bottom = at.y >= window.bottom - border;
  if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
  if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  return HTCLIENT;
}

}  // namespace velkor::shell::windows
