#pragma once
// The browser panels the process shares and the shared panel cookie store
// of the login and live-end pages. The cookie id names the store's folder
// and those of the services' stores.

#include <libwebview/browser-panel.h>

#include <util/config-file.h>

#include <memory>
#include <string>

// Null until the main window core has set them, and after it has released them.
extern QCef *browser_panel;
extern VTOQCef *browser_panel_ex;
extern QCefCookieManager *panel_cookie_store;

// The main window core's part: the panel object of the process. Releasing
// flushes and deletes the shared store first.
void set_browser_panel(std::unique_ptr<VTOQCef> panel);
void release_browser_panel();
// Makes the panels ready once: the browser started (a wait box while it
// starts) and the shared store made. Nothing without panels, nothing more
// once done; the main window core sets the panels at start-up.
void init_browser_panel();
// The panel interface's version, looked up once.
int browser_panel_version();

// A 64-bit random number as "%16llX": blanks, not zeros, pad short ones.
std::string generate_cookie_id();
// The same form of a given number.
std::string format_cookie_id(unsigned long long value);
// "Panels"/"CookieId" of the global configuration, made and saved when missing.
void ensure_cookie_id();
// The id as stored; empty when there is none.
std::string current_cookie_id();
// "velto_profile_cookies/" + the id.
std::string panel_cookie_path();

void create_panel_cookie_store();
void clear_panel_cookies();
void delete_cookie_manager();
// Profile duplication: the new profile keeps the shared store's files under
// the old id, the global configuration gets a new one holding a copy.
void clone_profile_cookies(config_t *newProfile);
