// The variables and messages of section runs: the message about a name the
// library does not support, raised once per name.
#include "cam/run_context.h"

#include "post/post_text.h"

namespace mt {

void report_unsupported(RunContext& ctx, std::string_view name) {
  if (!ctx.reported.insert(upper_cased(name)).second) return;
  std::string message = "Post dung [";
  message.append(name);
  message += "] chua ho tro.";
  ctx.messages.push_back(std::move(message));
}

}  // namespace mt
