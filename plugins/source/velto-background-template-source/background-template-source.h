#pragma once

// "velto_background_template_source": the chosen virtual background, its
// still picture or looping clip with the foreground layer on top.
void register_background_template_source();
