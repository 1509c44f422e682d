#include "app/fontpreload.h"

#if BREVATEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontConfigPreload::FontConfigPreload()
{
#if BREVATEL_HAVE_FONTCONFIG
    // Loads the default configuration and the font list and makes them the
    // current ones, which Qt's font database then finds in place. Safe
    // alongside other threads: a second reader would only load its own copy.
    m_reader = std::thread([] { FcInit(); });
#endif
}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::wait()
{
    if (m_reader.joinable())
        m_reader.join();
}
