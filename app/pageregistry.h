#pragma once
// The window's pages in one registry: for each page its class, its tab
// caption, the image its tab shows before the first cable test, its place
// among the tabs (the order below) and, where the bus scan fills one, its
// address selector with the address bytes routed to it. The IO pages the
// user adds at run time have their entry too (kAddedIOPage). The window
// builds its tabs from the registry alone; the scan routes by it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

class I2CBus;
class QString;
class QWidget;
class IOPage;
class ADDAPage;
class EEPROMPage;
class DisplayPage;
class TemperaturePage;
class TSystemPage;

// The address bytes the scan puts into a page's address selector (the
// selector's object name); none where the selector is null.
struct ScanRoute {
    const char *selector = nullptr;
    int32_t first = 0;
    int32_t last = -1;
};

struct PageKind {
    // Makes the page on the window's bus inside the page control.
    QWidget *(*make)(I2CBus &bus, QWidget *parent);
    const char *caption;
    // The lamp list holds only the green and the red lamp, so the higher
    // numbers show no image: the EEPROM, Display and Temperatur tabs stay
    // bare until the cable test gives every device page its lamp.
    int image;
    // The device pages work on the bus: the cable test enables them or not
    // and shows its lamp on their tabs. The System page stays as it is.
    bool onBus;
    ScanRoute route;
};

// Made for each page class of the registry (app/pageregistry.cpp).
template <typename Page>
QWidget *makePage(I2CBus &bus, QWidget *parent);

inline constexpr std::array<PageKind, 6> kPages{{
    {&makePage<IOPage>, "IO1", 0, true, {"CB_AdrIO1", 0x40, 0x4E}},
    {&makePage<ADDAPage>, "ADDA", 0, true, {"CB_ADRADDA1", 0x90, 0x9D}},
    {&makePage<EEPROMPage>, "EEPROM", 3, true, {}},
    {&makePage<DisplayPage>, "Display", 4, true, {"CB_AdrDisplay", 0x70, 0x70}},
    {&makePage<TemperaturePage>, "Temperatur", 5, true, {"CB_AdrTemp", 0x9E, 0x9F}},
    {&makePage<TSystemPage>, "System", 2, false, {}},
}};

// An IO page added at run time ("IO1", "Neu"): the IO page makes it (the
// tab sheet "tabs_k", sharing its images), captioned with the prefix and
// its number k; its tab has no image until the next cable test, which
// treats it as a device page.
struct AddedPageKind {
    QWidget *(*make)(const IOPage &ioPage, int k, QWidget *parent);
    const char *captionPrefix;
};
QWidget *makeAddedIOPage(const IOPage &ioPage, int k, QWidget *parent);
inline constexpr AddedPageKind kAddedIOPage{&makeAddedIOPage, "IO"};

// Whether the tab captioned so is a device page; an added IO page is.
bool isDevicePage(const QString &caption);

// The scan's routes: those of the registry, in the order of their address
// bytes.
constexpr std::size_t routedPageCount()
{
    return std::size_t(std::count_if(kPages.begin(), kPages.end(), [](const PageKind &k) { return k.route.selector; }));
}
constexpr std::array<ScanRoute, routedPageCount()> scanRoutesOfPages()
{
    std::array<ScanRoute, routedPageCount()> routes{};
    std::size_t n = 0;
    for (const PageKind &kind : kPages) {
        if (kind.route.selector)
            routes[n++] = kind.route;
    }
    std::sort(routes.begin(), routes.end(), [](const ScanRoute &a, const ScanRoute &b) { return a.first < b.first; });
    return routes;
}
