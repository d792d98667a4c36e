#include "SdiCaptionsUI.h"

#include "caption-relay.h"

#include <libwidgetkit/VTOComboBox.h>
#include <obs-frontend-api.h>
#include <obs-module.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QString caption_text(const char *key)
{
	return QCoreApplication::translate("CaptionsDialog", key);
}

} // namespace

SdiCaptionsUI::SdiCaptionsUI(QWidget *parent) : QDialog(parent)
{
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("CaptionsDialog"));
	resize(519, 104);
	setSizeGripEnabled(true);
	setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
	auto *verticalLayout = new QVBoxLayout(this);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	auto *formLayout = new QFormLayout;
	formLayout->setObjectName(QStringLiteral("formLayout"));
	formLayout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
	formLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
	auto *label = new QLabel(this);
	label->setObjectName(QStringLiteral("label"));
	m_source = new VTOComboBox(this);
	m_source->setObjectName(QStringLiteral("source"));
	QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	policy.setHorizontalStretch(0);
	m_source->setSizePolicy(policy);
	m_source->setInsertPolicy(QComboBox::InsertAlphabetically);
	m_source->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
	label->setBuddy(m_source);
	formLayout->setWidget(0, QFormLayout::LabelRole, label);
	formLayout->setWidget(0, QFormLayout::FieldRole, m_source);
	verticalLayout->addLayout(formLayout);
	verticalLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
	auto *buttons = new QHBoxLayout;
	buttons->setObjectName(QStringLiteral("horizontalLayout"));
	buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	auto *accept = new QPushButton(this);
	accept->setObjectName(QStringLiteral("accept"));
	buttons->addWidget(accept);
	buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout->addLayout(buttons);

	setWindowTitle(caption_text("Captions"));
	label->setText(caption_text("Captions.Source"));
	accept->setText(caption_text("OK"));
	connect(accept, &QPushButton::clicked, this, &QDialog::accept);
	QMetaObject::connectSlotsByName(this);

	const QSignalBlocker blocker(m_source);
	m_source->addItem(QString());
	m_source->setCurrentIndex(0);
	obs_enum_sources(
		[](void *data, obs_source_t *source) {
			auto *box = static_cast<QComboBox *>(data);
			if (obs_source_get_output_flags(source) & OBS_SOURCE_CEA_708)
				box->addItem(QString::fromUtf8(obs_source_get_name(source)));
			caption_relay *relay = relay_record();
			if (relay && relay->selected_source &&
			    obs_weak_source_references_source(relay->selected_source, source))
				box->setCurrentText(QString::fromUtf8(obs_source_get_name(source)));
			return true;
		},
		m_source);
}

void SdiCaptionsUI::on_source_currentIndexChanged(int)
{
	select_caption_source(m_source->currentText().toStdString());
}

void open_captions_dialog()
{
	obs_frontend_push_ui_translation(obs_module_get_string);
	{
		SdiCaptionsUI dialog(static_cast<QWidget *>(obs_frontend_get_main_window()));
		dialog.exec();
	}
	obs_frontend_pop_ui_translation();
}
