#pragma once
// What the channels area does for the channel store until the area itself
// is built: wire the store once, and end it when the studio exits.

// TODO(channels area): the channels area calls connectUIsignals after building
// its widgets and exitApi from its own front-end event handler.
void vto_channels_store_start();
