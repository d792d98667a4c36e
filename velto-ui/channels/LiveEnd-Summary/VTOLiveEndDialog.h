#pragma once
// The page shown after a live, a rehearsal or a recording ended. Its summary
// and share view come with their own work; for now it names what ended.

#include <libwidgetkit/VTODialogView.h>

class VTOLiveEndDialog : public VTODialogView {
	Q_OBJECT

public:
	enum PageType : int { Record = 1, Rehearsal = 2, Live = 3 };

	VTOLiveEndDialog(int pageType, QWidget *parent);
	~VTOLiveEndDialog() override;

	int pageType() const { return type; }

private:
	int type;
};
