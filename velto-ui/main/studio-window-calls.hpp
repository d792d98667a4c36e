#pragma once
// The few calls of the studio's window that many files make, for files that
// need no more of it: they include this rather than VTOBasic.h and are not
// compiled again when the main window's declaration changes. Defined in
// VTOBasic.cpp. Main thread only; without a window each answers empty and
// does nothing.

#include <util/config-file.h>

#include <QStringList>
#include <QVariantMap>

#include <functional>

class QObject;
class QWidget;
class RUZOriravAPI;
class VTOMainView;

config_t *studio_profile_config();
QWidget *studio_properties_window();
VTOMainView *studio_window_main_view();
bool studio_main_menu_shown();
void set_studio_main_menu_shown(bool shown);
// fn runs, on the closing thread, when the window announces its close; the
// connection ends with context.
void on_studio_closing(QObject *context, std::function<void()> fn);
// Checks for an update and downloads it.
void studio_update_app(bool forced);
void studio_restart_app();
QWidget *studio_laboratory_dialog();
// fn gets each new address of the update page; the connection ends with context.
void on_studio_update_url_changed(QObject *context, std::function<void(const QString &)> fn);
RUZOriravAPI *studio_api();
void studio_resize_chat_view();

// The window's static helpers, which need no window.
bool studio_launch_program(const QString &program, const QStringList &arguments);
void studio_api_headers(QVariantMap &headers, bool withCountryCode);
