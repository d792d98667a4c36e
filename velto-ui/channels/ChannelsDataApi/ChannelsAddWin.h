#pragma once
// The pop-up grid of services to add a channel from, with the custom RTMP entry.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

#include <memory>

namespace Ui {
class ChannelsAddWin;
}

class ChannelsAddWin : public VTODialogView {
	Q_OBJECT
public:
	explicit ChannelsAddWin(QWidget *parent = nullptr);
	~ChannelsAddWin() override;

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
	void runBtnCMD();
	void on_ClosePtn_clicked();

private:
	void initDefault();
	void updateItems();
	void updateItem(int index);
	void addPlatformButton(const QString &name);
	void setupRtmpButton(const QString &name);

	std::unique_ptr<Ui::ChannelsAddWin> ui;
};
