#include "window-basic-transform.hpp"

#include "locale.hpp"
#include "window-basic-main.hpp"

#include <obs-compat/obs-compat.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

OBSBasicTransform::OBSBasicTransform(obs_sceneitem_t *sceneItem, OBSBasic *parent)
	: QDialog(parent), item(sceneItem), main(parent)
{
	setObjectName(QStringLiteral("OBSBasicTransform"));
	setWindowTitle(lookup_text("Basic.TransformWindow"));
	auto *layout = new QVBoxLayout(this);
	obs_source_t *source = obs_sceneitem_get_source(item);
	auto *name = new QLabel(QString::fromUtf8(source ? obs_source_get_name(source) : ""), this);
	name->setObjectName(QStringLiteral("sourceName"));
	layout->addWidget(name);
	auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
	resetButton = buttons->addButton(lookup_text("Reset"), QDialogButtonBox::ResetRole);
	resetButton->setObjectName(QStringLiteral("resetButton"));
	connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
	layout->addWidget(buttons);
	QMetaObject::connectSlotsByName(this);
}

void OBSBasicTransform::on_resetButton_clicked()
{
	if (main)
		main->on_actionResetTransform_triggered();
}

void reset_item_transform(const char *id, obs_source_t *source, obs_sceneitem_t *item, bool keep)
{
	if (!item)
		return;
	obs_sceneitem_defer_update_begin(item);

	obs_transform_info info = {};
	obs_sceneitem_get_info2(item, &info);
	info.rot = 0.0f;
	info.alignment = OBS_ALIGN_LEFT | OBS_ALIGN_TOP;
	info.bounds_type = OBS_BOUNDS_NONE;
	info.bounds_alignment = 0;
	vec2_zero(&info.bounds);
	if (id && strcmp(id, "velto_chatv2_source") == 0) {
		obs_video_info ovi = {};
		obs_get_video_info(&ovi);
		info.pos.x = float(ovi.base_width) * 0.5f - float(obs_source_get_width(source)) * 0.5f;
		info.pos.y = float(ovi.base_height) * 0.5f - float(obs_source_get_height(source)) * 0.5f;
		vec2_set(&info.scale, 1.0f, 1.0f);
	} else if (!keep) {
		vec2_zero(&info.pos);
		vec2_set(&info.scale, 1.0f, 1.0f);
	}
	obs_sceneitem_set_info2(item, &info);

	obs_sceneitem_crop crop = {};
	obs_sceneitem_set_crop(item, &crop);
	obs_sceneitem_defer_update_end(item);
}
