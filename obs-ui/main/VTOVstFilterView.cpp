#include "VTOVstFilterView.h"

#include "ComboBoxWithIcon.h"
#include "common/VTOLoadingEvent.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "vertical-scroll-area.hpp"

#include <host-api/source-info.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libobs-vto/private-data.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOCommonScrollBar.h>
#include <libwidgetkit/VTOStyle.h>

#include <QDir>
#include <QDirIterator>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaType>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr const char *k_vst_module = "main/filters";

struct VstStateRow {
	const char *key;
	bool available;
	bool checking;
};

VstStateRow vst_state_row(int state)
{
	switch (state) {
	case 111:
		return {"Basic.Filter.vstfilter.state.checking", false, true};
	case 100:
		return {"Basic.Filter.vstfilter.state.available", true, false};
	case 101:
		return {"Basic.Filter.vstfilter.state.invalidarch", false, false};
	case 102:
		return {"Basic.Filter.vstfilter.state.effectunsupport", false, false};
	case 103:
		return {"Basic.Filter.vstfilter.state.timeout", false, false};
	case 104:
	case 112:
		return {"Basic.Filter.vstfilter.state.unstable", false, false};
	case 105:
		return {"Basic.Filter.vstfilter.state.notvst", false, false};
	case 106:
		return {"Basic.Filter.vstfilter.state.channelunsupport", false, false};
	case 107:
		return {"Basic.Filter.vstfilter.state.dllloadfaild", false, false};
	default:
		return {"Basic.Filter.vstfilter.state.unknownerror", false, false};
	}
}

} // namespace

QStringList vto_vst_plugin_folders()
{
	QStringList folders;
	const QString fromEnvironment = qEnvironmentVariable("VST_PATH");
	for (const QString &entry : fromEnvironment.split(QLatin1Char(':'), Qt::SkipEmptyParts))
		folders.append(entry);
	folders.append(QDir::homePath() + QStringLiteral("/.vst"));
	folders.append(QStringLiteral("/usr/lib/vst"));
	folders.append(QStringLiteral("/usr/local/lib/vst"));
	return folders;
}

QStringList vto_vst_plugin_entries(const QStringList &folders)
{
	static const QRegularExpression suffix(QStringLiteral("(\\.so)"));
	QStringList entries;
	for (const QString &folder : folders) {
		QDirIterator it(folder, {QStringLiteral("*.so")}, QDir::Files, QDirIterator::Subdirectories);
		while (it.hasNext()) {
			it.next();
			QString name = it.fileName();
			name.remove(suffix);
			entries.append(name + QLatin1Char('=') + it.filePath());
		}
	}
	std::stable_sort(entries.begin(), entries.end());
	return entries;
}

void Ui::VTOVstFilterView::setupUi(QWidget *view)
{
	if (view->objectName().isEmpty())
		view->setObjectName(QStringLiteral("VTOVstFilterView"));
	view->resize(497, 300);
	view->setWindowTitle(QStringLiteral("Form"));
	auto *outer = new QVBoxLayout(view);
	outer->setObjectName(QStringLiteral("verticalLayout"));
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 0);

	scrollArea = new VScrollArea(view);
	scrollArea->setObjectName(QStringLiteral("scrollArea"));
	scrollBar = new VTOCommonScrollBar(Qt::Vertical, scrollArea);
	scrollArea->setVerticalScrollBar(scrollBar);
	scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	scrollArea->setWidgetResizable(true);
	scrollAreaWidgetContents = new QWidget();
	scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	scrollAreaWidgetContents->setGeometry(0, 0, 495, 298);
	auto *contents = new QVBoxLayout(scrollAreaWidgetContents);
	contents->setObjectName(QStringLiteral("verticalLayout_3"));
	contents->setSpacing(0);
	contents->setContentsMargins(1, 0, 0, 0);

	formLayout_2 = new QFormLayout();
	formLayout_2->setObjectName(QStringLiteral("formLayout_2"));
	formLayout_2->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
	formLayout_2->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	formLayout_2->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	formLayout_2->setHorizontalSpacing(20);
	formLayout_2->setVerticalSpacing(0);
	formLayout_2->setContentsMargins(0, -1, -1, -1);

	label_vst_list = new QLabel(scrollAreaWidgetContents);
	label_vst_list->setObjectName(QStringLiteral("label_vst_list"));
	label_vst_list->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	label_vst_list->setWordWrap(true);
	label_vst_list->setText(lookup_text("Basic.Filter.vstfilter.view.list"));
	comboBox_vst_list = new ComboBoxWithIcon(scrollAreaWidgetContents);
	comboBox_vst_list->setObjectName(QStringLiteral("comboBox_vst_list"));
	comboBox_vst_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	formLayout_2->setWidget(0, QFormLayout::LabelRole, label_vst_list);
	formLayout_2->setWidget(0, QFormLayout::FieldRole, comboBox_vst_list);

	auto *field = new QVBoxLayout();
	field->setObjectName(QStringLiteral("verticalLayout_2"));
	field->setSpacing(15);
	field->setContentsMargins(-1, 10, -1, 0);
	frame = new QFrame(scrollAreaWidgetContents);
	frame->setObjectName(QStringLiteral("frame"));
	frame->setFrameShape(QFrame::StyledPanel);
	frame->setFrameShadow(QFrame::Raised);
	frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	auto *state = new QHBoxLayout(frame);
	state->setObjectName(QStringLiteral("horizontalLayout"));
	state->setContentsMargins(0, 2, 0, 6);
	label_loading = new QLabel(frame);
	label_loading->setObjectName(QStringLiteral("label_loading"));
	label_vst_tips = new QLabel(frame);
	label_vst_tips->setObjectName(QStringLiteral("label_vst_tips"));
	label_vst_tips->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	label_vst_tips->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	label_vst_tips->setWordWrap(true);
	state->addWidget(label_loading);
	state->addWidget(label_vst_tips);
	field->addWidget(frame);

	btn_vst_interface = new QPushButton(scrollAreaWidgetContents);
	btn_vst_interface->setObjectName(QStringLiteral("btn_vst_interface"));
	btn_vst_interface->setText(lookup_text("Basic.Filter.vstfilter.interface"));
	btn_vst_interface->setEnabled(false);
	btn_vst_interface->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
	field->addWidget(btn_vst_interface);
	checkBox_open_when_activate = new VTOCheckBox(scrollAreaWidgetContents);
	checkBox_open_when_activate->setObjectName(QStringLiteral("checkBox_open_when_activate"));
	checkBox_open_when_activate->setText(lookup_text("Basic.Filter.vstfilter.openWhenActivate"));
	field->addWidget(checkBox_open_when_activate);
	field->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
	formLayout_2->setLayout(1, QFormLayout::FieldRole, field);

	contents->addLayout(formLayout_2);
	scrollArea->setWidget(scrollAreaWidgetContents);
	outer->addWidget(scrollArea);
}

VTOVstFilterView::VTOVstFilterView(obs_data_t *settings_, obs_source_t *source_, QWidget *parent)
	: QWidget(parent), source(source_), settings(settings_), ui(std::make_unique<Ui::VTOVstFilterView>())
{
	ui->setupUi(this);
	vto_set_css(this, {QStringLiteral("VTOVstFilterView")});
	loadingEvent = new VTOLoadingEvent(this);
	resetUiState();
	qRegisterMetaType<uint64_t>("uint64_t");

	connect(ui->comboBox_vst_list, &QComboBox::currentIndexChanged, this, &VTOVstFilterView::selectVstPlugin);
	connect(ui->checkBox_open_when_activate, &QCheckBox::clicked, this, &VTOVstFilterView::onOpenWhenActiveClicked);
	connect(ui->btn_vst_interface, &QPushButton::clicked, this, &VTOVstFilterView::onOpenVstInterface);
	connect(ui->scrollBar, &VTOCommonScrollBar::isShowScrollBar, this, &VTOVstFilterView::onShowScrollBar);

	stateSignal.Connect(obs_source_get_signal_handler(source), "vst_state_changed",
			    VTOVstFilterView::OnVstStateChanged, this);
	updateUi();
}

VTOVstFilterView::~VTOVstFilterView()
{
	loadingEvent->stopLoadingTimer();
	// Before the members go: a report may be on its way from another thread.
	stateSignal.Disconnect();
	// The form's widgets outlive this body: their hide events must find nothing.
	disconnect(ui->scrollBar, nullptr, this, nullptr);
	ui.reset();
	settings = nullptr;
	source = nullptr;
}

void VTOVstFilterView::OnVstStateChanged(void *data, calldata_t *params)
{
	auto *view = static_cast<VTOVstFilterView *>(data);
	const auto sender = reinterpret_cast<uint64_t>(calldata_ptr(params, "source"));
	const QString path = QString::fromUtf8(calldata_string(params, "vst_path"));
	const int state = int(calldata_int(params, "vst_state"));
	QMetaObject::invokeMethod(view, "handleVstStateChange", Qt::QueuedConnection, Q_ARG(QString, path),
				  Q_ARG(int, state), Q_ARG(uint64_t, sender));
}

void VTOVstFilterView::updateUi()
{
	const std::string json = vto_get_source_setting(source);
	OBSDataAutoRelease current = obs_data_create_from_json(json.empty() ? "{}" : json.c_str());
	if (!current)
		current = obs_data_create();
	ui->checkBox_open_when_activate->setChecked(obs_data_get_bool(current, "open_when_active_vst_settings"));
	const QString path = QString::fromUtf8(obs_data_get_string(current, "plugin_path"));

	const QSignalBlocker blocker(ui->comboBox_vst_list);
	ui->comboBox_vst_list->clear();
	initVstPluginList();
	int selected = 0;
	for (int i = 1; i < ui->comboBox_vst_list->count(); ++i) {
		if (ui->comboBox_vst_list->itemData(i).toString() == path) {
			selected = i;
			break;
		}
	}
	ui->comboBox_vst_list->setCurrentIndex(selected);

	if (!path.isEmpty()) {
		OBSDataAutoRelease request = obs_data_create();
		obs_data_set_string(request, "method", "get_vst_state");
		vto_source_get_private_data(source, request);
		const QString answered = QString::fromUtf8(obs_data_get_string(request, "vst_path"));
		if (answered == path)
			updateVstState(answered, int(obs_data_get_int(request, "vst_state")));
	}
}

void VTOVstFilterView::initVstPluginList()
{
	ui->comboBox_vst_list->addItem(lookup_text("Basic.Filter.vstfilter.view.selectplugin"), QString());
	for (const QString &entry : vto_vst_plugin_entries(vto_vst_plugin_folders())) {
		const qsizetype split = entry.indexOf(QLatin1Char('='));
		ui->comboBox_vst_list->addItem(entry.left(split), entry.mid(split + 1));
	}
}

void VTOVstFilterView::selectVstPlugin(int index)
{
	const QString path = ui->comboBox_vst_list->itemData(index).toString();
	const QString name = ui->comboBox_vst_list->itemText(index);
	obs_data_set_string(settings, "plugin_path", path.toUtf8().constData());
	obs_source_update(source, settings);
	if (path.isEmpty()) {
		resetUiState();
		return;
	}
	vto_ui_step(false, k_vst_module, ("User selects vst plugin: " + name).toUtf8().constData(), "Click", __FILE__,
		    __LINE__);
}

void VTOVstFilterView::onOpenVstInterface()
{
	vto_ui_step(false, k_vst_module,
		    ("User open vst plugin's window: " + ui->comboBox_vst_list->currentText()).toUtf8().constData(),
		    "Click", __FILE__, __LINE__);
	obs_properties_t *props = obs_source_properties(source);
	if (obs_property_t *button = obs_properties_get(props, "open_vst_settings"))
		obs_property_button_clicked(button, source);
	obs_properties_destroy(props);
}

void VTOVstFilterView::onOpenWhenActiveClicked(bool trigger)
{
	vto_ui_step(false, k_vst_module,
		    (QStringLiteral("User trigger Open when active: ") + (trigger ? "On" : "Off")).toUtf8().constData(),
		    "Click", __FILE__, __LINE__);
	obs_data_set_bool(settings, "open_when_active_vst_settings", trigger);
	obs_source_update(source, settings);
}

void VTOVstFilterView::onShowScrollBar(bool show)
{
	const int right = show ? 19 - ui->scrollBar->width() : 19;
	ui->scrollAreaWidgetContents->setContentsMargins(10, 0, right, 0);
}

void VTOVstFilterView::handleVstStateChange(const QString &vst_path, int vst_state, uint64_t source_ptr)
{
	if (source_ptr != reinterpret_cast<uint64_t>(source.Get()))
		return;
	updateVstState(vst_path, vst_state);
}

void VTOVstFilterView::updateVstState(const QString &path, int state)
{
	log_info(false, k_vst_module, __FILE__, __LINE__, "update vst state, vst plugin: %s, state: %d",
		 vto_get_path_file_name(path).toUtf8().constData(), state);
	if (ui->comboBox_vst_list->currentData().toString() != path)
		return;
	const VstStateRow row = vst_state_row(state);
	ui->comboBox_vst_list->setIconVisible(!row.available && !row.checking);
	ui->btn_vst_interface->setEnabled(row.available);
	ui->frame->show();
	showLoading(row.checking);
	setStateTips(lookup_text(row.key), !row.available && !row.checking);
}

void VTOVstFilterView::showLoading(bool on)
{
	if (on) {
		ui->label_loading->show();
		loadingEvent->startLoadingTimer(ui->label_loading, 100);
	} else {
		ui->label_loading->hide();
		loadingEvent->stopLoadingTimer();
	}
}

void VTOVstFilterView::setStateTips(const QString &text, bool warning)
{
	ui->label_vst_tips->setText(text);
	vto_flush_style(ui->label_vst_tips, "warning", warning);
}

void VTOVstFilterView::resetUiState()
{
	ui->comboBox_vst_list->setIconVisible(false);
	ui->frame->hide();
	ui->btn_vst_interface->setEnabled(false);
}

void VTOVstFilterView::resetSettings()
{
	obs_source_update(source, nullptr);
	updateUi();
	resetUiState();
}
