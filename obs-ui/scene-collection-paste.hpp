#pragma once
// What was copied belongs to the collection it was copied in: after a change
// of collection there is nothing to paste.

namespace Ui {
class OBSBasic;
}

void disable_collection_paste(Ui::OBSBasic &ui);
