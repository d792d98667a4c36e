#pragma once
// Seams for tests of pages that read their cookies.

// While held, the answers of readAllCookies wait (in order) until released.
void vto_webview_hold_cookie_reads(bool hold);
// The answers waiting now.
int vto_webview_held_cookie_reads();
// Delivers the waiting answers, in order; holding goes on if it was on.
void vto_webview_release_cookie_reads();

// The engine module loaded in place of the one beside libwebview.so; it must
// be set before the first page or store of the process is asked for.
void vto_webview_set_engine_file_for_testing(const char *file);
