#pragma once
// The chat of a live session, shown in the chat dock. Its page and the
// session's messages come with its own work.

#include <QWidget>

class VTOChatDialog : public QWidget {
	Q_OBJECT

public:
	explicit VTOChatDialog(QWidget *parent = nullptr);
	~VTOChatDialog() override;
};
