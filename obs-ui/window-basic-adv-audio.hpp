/*
 * Declares a dialog whose static callbacks receive raw engine signals and pass them to the
 * SourceAdded and SourceRemoved slots, which change the list of rows.
 */
#pragma once
// The advanced audio properties window: one row per audio source, only the
// active ones unless "activeOnly" is cleared, in dB or percent.

#include "qt-wrappers.hpp"

#include <libwidgetkit/VTODialogView.h>

#include <obs.hpp>

#include <vector>

class OBSAdvAudioCtrl;
class QGridLayout;
class QLabel;
class QPushButton;
class VTOCheckBox;

class OBSBasicAdvAudio : public VTODialogView {
	Q_OBJECT

public:
	explicit OBSBasicAdvAudio(QWidget *parent);
	~OBSBasicAdvAudio() override;

	void SetIconsVisible(bool visible);
	void SetListInactive(bool show);

	// The window keeps ownership; a pointer from this list is valid only until its row is removed.
	const std::vector<OBSAdvAudioCtrl *> &Rows() const { return rows; }
	QGridLayout *MainLayout() const { return mainLayout; }
	VTOCheckBox *ActiveOnly() const { return activeOnly; }
	VTOCheckBox *UsePercent() const { return usePercent; }

public slots:
	void SourceAdded(OBSSource source);
	void SourceRemoved(OBSSource source);
	void on_usePercent_toggled(bool checked);
	void on_activeOnly_toggled(bool checked);
	void on_closeButton_clicked();

private:
	static bool ConsiderSource(void *data, obs_source_t *source);
	static void OBSSourceAdded(void *data, calldata_t *params);
	static void OBSSourceRemoved(void *data, calldata_t *params);
	static void OBSSourceActivated(void *data, calldata_t *params);

	void buildForm();
	void CreateRow(obs_source_t *source);
	void connectSet(bool all);

	// Each entry disconnects itself when destroyed, so clearing the vector ends the subscription.
	std::vector<OBSSignal> globalSignals;
	// The opposite of the activeOnly box, which starts checked.
	bool listInactive = false;
	bool iconsVisible = true;
	// Owning pointers, sorted by name, with at most one row for a source. Whoever erases an entry
	// has to delete it too.
	std::vector<OBSAdvAudioCtrl *> rows;
	QGridLayout *mainLayout = nullptr;
	QLabel *nameHeader = nullptr;
	VTOCheckBox *activeOnly = nullptr;
	VTOCheckBox *usePercent = nullptr;
	QPushButton *closeButton = nullptr;
};
