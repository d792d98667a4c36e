#pragma once
// The page of a filter that hosts a VST 2 plug-in: the plug-in chosen from
// the machine's plug-in folders, its state as the filter reports it, its own
// editor window and whether that opens with the filter.

#include <obs.hpp>

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

class ComboBoxWithIcon;
class QFormLayout;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class VTOCheckBox;
class VTOCommonScrollBar;
class VTOLoadingEvent;

namespace Ui {
struct VTOVstFilterView {
	QScrollArea *scrollArea = nullptr;
	VTOCommonScrollBar *scrollBar = nullptr;
	QWidget *scrollAreaWidgetContents = nullptr;
	QFormLayout *formLayout_2 = nullptr;
	QLabel *label_vst_list = nullptr;
	ComboBoxWithIcon *comboBox_vst_list = nullptr;
	QFrame *frame = nullptr;
	QLabel *label_loading = nullptr;
	QLabel *label_vst_tips = nullptr;
	QPushButton *btn_vst_interface = nullptr;
	VTOCheckBox *checkBox_open_when_activate = nullptr;
	void setupUi(QWidget *view);
};
} // namespace Ui

// "name=path" of every "*.so" below the folders (recursively), sorted; the
// name is the file name without ".so". Duplicates stay.
QStringList vto_vst_plugin_entries(const QStringList &folders);
// $VST_PATH's entries, ~/.vst, /usr/lib/vst, /usr/local/lib/vst.
QStringList vto_vst_plugin_folders();

class VTOVstFilterView : public QWidget {
	Q_OBJECT

public:
	VTOVstFilterView(obs_data_t *settings, obs_source_t *source, QWidget *parent = nullptr);
	~VTOVstFilterView() override;

	// After the filters window reset the filter's settings to their defaults.
	void resetSettings();

	obs_source_t *filter() const { return source; }
	Ui::VTOVstFilterView *form() const { return ui.get(); }
	VTOLoadingEvent *loading() const { return loadingEvent; }

public slots:
	void selectVstPlugin(int index);
	void onOpenVstInterface();
	void onOpenWhenActiveClicked(bool trigger);
	void onShowScrollBar(bool show);
	void handleVstStateChange(const QString &vst_path, int vst_state, uint64_t source_ptr);

private:
	OBSSource source;
	OBSData settings;
	std::unique_ptr<Ui::VTOVstFilterView> ui;
	VTOLoadingEvent *loadingEvent = nullptr;
	OBSSignal stateSignal;

	void updateUi();
	void initVstPluginList();
	void updateVstState(const QString &path, int state);
	void resetUiState();
	void showLoading(bool on);
	void setStateTips(const QString &text, bool warning);

	static void OnVstStateChanged(void *data, calldata_t *params);
};
