#include "encode/BlockEncode.h"

#include <utility>

namespace quorvel::encode {

FitEncodeRequest BlockEncodeRequest(const fit::FitBlock& fit, std::string input, std::string output,
                                    bool overwrite) {
    FitEncodeRequest request;
    request.plan = fit.result;
    request.profile = fit.profile;
    request.passSettings = fit.passSettings;
    request.framesPerSecond = fit.figures.framesPerSecond;
    request.input = std::move(input);
    request.output = std::move(output);
    request.overwrite = overwrite;
    return request;
}

}  // namespace quorvel::encode
