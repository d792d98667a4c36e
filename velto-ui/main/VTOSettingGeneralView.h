#pragma once
// The account section at the top of the settings dialog's General page.

#include <QWidget>

class VTOSettingGeneralView : public QWidget {
	Q_OBJECT
public:
	explicit VTOSettingGeneralView(QWidget *parent = nullptr);
	~VTOSettingGeneralView() override;
};
