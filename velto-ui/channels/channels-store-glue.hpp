#pragma once
// What the channels area does for the channel store until the area itself
// is built: wire the store once, map the output events to its states, and
// end it when the studio exits.

class QObject;

// TODO(channels area): the channels area calls connectUIsignals after building
// its widgets and exitApi from its own front-end event handler.
void vto_channels_store_start();
// The store applies its live and record state requests on its own thread
// and follows the outputs' front-end events, while context lives. The go-live
// panel answers the store's start and stop requests.
void vto_channels_store_connect_requests(QObject *context);
// The launcher sub-process's channel messages reach handleIpcChannelEvent.
void vto_channels_register_ipc_handler();
