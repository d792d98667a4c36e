#include "window-basic-vcam-config.hpp"
#include "ui_OBSBasicVCamConfig.h"

#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOStyle.h>

#include <obs-frontend-api.h>
#include <obs.hpp>

#include <QDialogButtonBox>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char *k_vcamModule = "main/output";

const char *vcam_kind_name(VCamOutputKind kind)
{
	switch (kind) {
	case VCamOutputKind::SceneOutput:
		return "SceneOutput";
	case VCamOutputKind::SourceOutput:
		return "SourceOutput";
	case VCamOutputKind::ProgramView:
		return "ProgramView";
	case VCamOutputKind::PreviewOutput:
		return "PreviewOutput";
	case VCamOutputKind::Invalid:
		break;
	}
	return "Invalid";
}

std::vector<std::string> vcam_video_source_names()
{
	std::vector<std::string> names;
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			if (obs_source_removed(source) || !(obs_source_get_output_flags(source) & OBS_SOURCE_VIDEO))
				return true;
			if (const char *name = obs_source_get_name(source))
				static_cast<std::vector<std::string> *>(data)->emplace_back(name);
			return true;
		},
		&names);
	std::sort(names.begin(), names.end());
	return names;
}

// Adds the names and selects the one stored; the first stays selected when
// none matches.
void vcam_fill_names(QComboBox *box, const std::vector<std::string> &names, const std::string &stored)
{
	for (const std::string &name : names) {
		box->addItem(QString::fromStdString(name));
		if (name == stored)
			box->setCurrentIndex(box->count() - 1);
	}
}

} // namespace

OBSBasicVCamConfig::OBSBasicVCamConfig(const VCamConfig &config_, bool vcamActive_, QWidget *parent)
	: VTODialogView(parent), config(config_), vcamActive(vcamActive_), activeType(config_.type),
	  ui(std::make_unique<Ui::OBSBasicVCamConfig>())
{
	ui->setupUi(content());
	vto_add_css(this, {QStringLiteral("OBSBasicVCamConfig")});
	setWindowTitle(lookup_text("Basic.VCam.VirtualCamera"));
	initSize(400, 184);
	ui->warningLabel->setVisible(false);
	ui->buttonBox->button(QDialogButtonBox::Ok)->setText(lookup_text("OK"));
	ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(lookup_text("Cancel"));

	const std::pair<const char *, VCamOutputKind> kinds[] = {
		{"Basic.VCam.OutputType.Program", VCamOutputKind::ProgramView},
		{"StudioMode.Preview", VCamOutputKind::PreviewOutput},
		{"Basic.Scene", VCamOutputKind::SceneOutput},
		{"Basic.Main.Source", VCamOutputKind::SourceOutput},
	};
	for (const auto &[key, kind] : kinds)
		ui->outputType->addItem(lookup_text(key), static_cast<int>(kind));
	ui->outputType->setCurrentIndex(ui->outputType->findData(static_cast<int>(config.type)));
	OutputTypeChanged();

	connect(ui->outputType, &QComboBox::currentIndexChanged, this, &OBSBasicVCamConfig::OutputTypeChanged);
	connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &OBSBasicVCamConfig::UpdateConfig);
	connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
	connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

OBSBasicVCamConfig::~OBSBasicVCamConfig() = default;

VCamOutputKind OBSBasicVCamConfig::selectedType() const
{
	const QVariant data = ui->outputType->currentData();
	return data.isValid() ? static_cast<VCamOutputKind>(data.toInt()) : VCamOutputKind::Invalid;
}

void OBSBasicVCamConfig::OutputTypeChanged()
{
	const VCamOutputKind type = selectedType();
	QComboBox *selection = ui->outputSelection;
	selection->setEnabled(true);
	selection->clear();

	switch (type) {
	case VCamOutputKind::SceneOutput: {
		std::vector<std::string> scenes;
		char **names = obs_frontend_get_scene_names();
		for (char **name = names; name && *name; ++name)
			scenes.emplace_back(*name);
		bfree(names);
		vcam_fill_names(selection, scenes, config.scene);
		break;
	}
	case VCamOutputKind::SourceOutput:
		vcam_fill_names(selection, vcam_video_source_names(), config.source);
		break;
	case VCamOutputKind::ProgramView:
	case VCamOutputKind::PreviewOutput:
	case VCamOutputKind::Invalid:
		selection->setEnabled(false);
		selection->addItem(lookup_text("Basic.VCam.OutputSelection.NoSelection"));
		break;
	}

	if (vcamActive) {
		// The program goes out through the camera's own video; anything
		// else through a view, so only that switch needs a restart.
		requireRestart = (activeType == VCamOutputKind::ProgramView) != (type == VCamOutputKind::ProgramView);
		ui->warningLabel->setVisible(requireRestart);
	}
}

void OBSBasicVCamConfig::UpdateConfig()
{
	const VCamOutputKind type = selectedType();
	switch (type) {
	case VCamOutputKind::SceneOutput:
		config.scene = ui->outputSelection->currentText().toStdString();
		break;
	case VCamOutputKind::SourceOutput:
		config.source = ui->outputSelection->currentText().toStdString();
		break;
	case VCamOutputKind::ProgramView:
	case VCamOutputKind::PreviewOutput:
		break;
	case VCamOutputKind::Invalid:
		return;
	}

	const char *name = vcam_kind_name(type);
	log_ex(false, VTO_LOG_INFO, k_vcamModule, __FILE__, __LINE__, {{"virtualCamOutputType", name}},
	       "[Output] virtualCamOutputType : %s.", name);
	config.type = type;
	if (requireRestart)
		emit AcceptedAndRestart(config);
	else
		emit Accepted(config);
}
