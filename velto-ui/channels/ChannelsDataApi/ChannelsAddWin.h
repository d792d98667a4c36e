#pragma once
// The pop-up grid of services to add a channel from, with the custom RTMP entry.

#include <libwidgetkit/VTODialogView.h>

// TODO(ChannelsAddWin): the service grid, the linked state and the custom RTMP button.
class ChannelsAddWin : public VTODialogView {
	Q_OBJECT
public:
	explicit ChannelsAddWin(QWidget *parent = nullptr);
	~ChannelsAddWin() override;
};
