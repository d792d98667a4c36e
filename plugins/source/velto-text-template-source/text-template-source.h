#pragma once
// The text-motion source: a page in a private browser source, fed the
// source's settings as JSON, drawn through a texture of the page's size.

void register_text_template_source();
