#pragma once
// The background-music source "velto_bgm_source": a play list kept in its
// private settings and played on its own decoder thread.

void register_bgm_source();
