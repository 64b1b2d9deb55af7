#pragma once

namespace vadoveru::bde {

class TDataSet;

// The link through which a detail table or a data-aware control reads a data set.
struct TDataSource {
    TDataSet* DataSet = nullptr;
};

} // namespace vadoveru::bde
