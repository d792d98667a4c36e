#pragma once
// A dialog that can be told to end without a result (its caller's exec
// returns as when the user closed it).

namespace vto {

class ICloseDialog {
public:
	virtual ~ICloseDialog() = default;
	virtual void closeWithoutResult() = 0;
};

} // namespace vto
