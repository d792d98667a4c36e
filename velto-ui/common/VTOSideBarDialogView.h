#pragma once
// Base of the windows the main frame's side bar opens. Each keeps its place
// and whether it is open in its feature's section of the global
// configuration, so it reappears where it was left and, when it was open at
// exit, reopens at the next start.

#include <libwidgetkit/VTODialogView.h>

#include <QByteArray>

class VTOSideBarDialogView : public VTODialogView {
	Q_OBJECT

public:
	VTOSideBarDialogView(DialogInfo info, QWidget *parent = nullptr);
	~VTOSideBarDialogView() override;

	// The key text of the feature id; empty when the id is no feature.
	QByteArray configSection() const;
	const DialogInfo &dialogInfo() const { return m_info; }

protected:
	void showEvent(QShowEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void onRestoreGeometry() override;

private:
	void storeShowMode(bool shown);

	DialogInfo m_info;
	bool m_shown = false;
};
