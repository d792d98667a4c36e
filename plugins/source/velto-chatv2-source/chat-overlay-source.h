/*
 * Declares the call that registers the chat overlay source.
 */
#pragma once

void register_chat_overlay_source();
