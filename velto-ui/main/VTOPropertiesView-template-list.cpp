// The template-list row: its tiles come from the host's model for the
// source, possibly after they have loaded.

#include "VTOPropertiesView.h"

#include "VTOTemplateButton.h"

#include <host-api/frontend-callbacks.h>
#include <libobs-vto/property-kinds.h>

#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <string>

// Adds the row's box at once and fills it when the host's model delivers its button group, so the
// row keeps its place in the form while tiles load. A change of selection then goes through
// ControlChanged, and StoreTemplateListValue writes the selected button's value under the
// property's name. The model and the group are counted by hand, so each early way out has to
// release what it holds.
void VTOPropertiesView::AddTemplateList(obs_property_t *property, QFormLayout *layout)
{
	auto *box = new QVBoxLayout;
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(0);
	if (layout)
		layout->addRow(box);
	if (!(vto_property_get_flags(property) & VTO_PROPERTY_FLAG_NO_LABEL)) {
		box->setContentsMargins(0, 26, 0, 0);
		box->setSpacing(17);
		auto *label = new QLabel(QString::fromUtf8(obs_property_description(property)));
		label->setObjectName(QStringLiteral("templateListDescription"));
		label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: normal; color: #666666;"));
		box->addWidget(label);
	}

	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	OBSSourceAutoRelease source = GetSource();
	vto::IPropertyModel *model =
		callbacks ? callbacks->vto_get_property_model(source, settings, properties.get(), property) : nullptr;
	if (!model)
		return;
	auto *listModel = dynamic_cast<vto::ITemplateListPropertyModel *>(model);
	if (!listModel) {
		model->release();
		return;
	}

	// Copied, as the property and its name may be gone when the group arrives.
	const std::string name = obs_property_name(property);
	const int value = int(obs_data_get_int(settings, name.c_str()));
	const QPointer<VTOPropertiesView> self(this);
	const QPointer<QVBoxLayout> target(box);
	listModel->getButtonGroup(
		this, [] {},
		[self, target, name, value, listModel](bool ok, vto::ITemplateListPropertyModel::IButtonGroup *group) {
			// The request is over, so the model is given back first, whether or not it succeeded.
			listModel->release();
			if (!ok || !group)
				return;
			// The list may have been rebuilt meanwhile: the property is looked up again.
			obs_property_t *current =
				self && target ? obs_properties_get(self->properties.get(), name.c_str()) : nullptr;
			if (!current) {
				// Nobody will take over the group here: the view, its box or the property has gone
				// since the request.
				group->release();
				return;
			}
			// Selected before the change handler is connected, so showing the stored value does
			// not commit it again.
			group->selectButton(value);
			auto info = std::make_shared<VTOWidgetInfo>(self.data(), current, group->widget());
			self->rows.push_back(info);
			// Weak, so that the handler does not keep the info alive: once rows drops it, a late
			// signal does nothing.
			const std::weak_ptr<VTOWidgetInfo> weak = info;
			group->connectSelectedChanged(self.data(), [weak](auto *, auto *) {
				if (const auto row = weak.lock())
					row->ControlChanged();
			});
			target->addWidget(group->widget());
		});
}

void VTOWidgetInfo::StoreTemplateListValue(const char *name)
{
	// The control was stored as the group's widget, so this cast works when that widget object
	// implements IButtonGroup as well. Otherwise, or with nothing selected, the setting keeps its
	// value.
	auto *group = dynamic_cast<vto::ITemplateListPropertyModel::IButtonGroup *>(control);
	if (!group || !group->selectedButton())
		return;
	obs_data_set_int(view->GetSettings(), name, group->selectedButton()->value());
}
