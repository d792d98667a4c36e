#pragma once
// What the virtual camera sends: program, preview, a scene or a source. The
// dialog edits a copy of the main window's choice and hands it back, asking
// for a restart when a running camera switches to or from the program.

#include "vcam-config.hpp"

#include <libwidgetkit/VTODialogView.h>

#include <memory>

namespace Ui {
class OBSBasicVCamConfig;
}

class OBSBasicVCamConfig : public VTODialogView {
	Q_OBJECT

public:
	OBSBasicVCamConfig(const VCamConfig &config, bool vcamActive, QWidget *parent = nullptr);
	~OBSBasicVCamConfig() override;

signals:
	void Accepted(const VCamConfig &config);
	void AcceptedAndRestart(const VCamConfig &config);

private slots:
	void OutputTypeChanged();
	void UpdateConfig();

private:
	VCamOutputKind selectedType() const;

	VCamConfig config;
	bool vcamActive = false;
	VCamOutputKind activeType = VCamOutputKind::Invalid;
	bool requireRestart = false;
	std::unique_ptr<Ui::OBSBasicVCamConfig> ui;
};
