#pragma once
// Reading the system's font configuration takes milliseconds (fontconfig
// parses a few dozen XML files). The window needs it for its first text, but
// nothing before: constructing the application object is slower still and
// asks for no font. So the configuration is read on a thread of its own
// while the application object connects to the window system, and the
// window is built after it is in place. Where Qt finds its fonts without
// fontconfig this does nothing.

#include <thread>

class FontConfigPreload {
public:
    // Starts reading the configuration.
    FontConfigPreload();
    // Waits for it.
    ~FontConfigPreload();

    FontConfigPreload(const FontConfigPreload &) = delete;
    FontConfigPreload &operator=(const FontConfigPreload &) = delete;

    // Returns when the configuration is in place (at once after the first
    // call).
    void wait();

private:
    std::thread m_reader;
};
