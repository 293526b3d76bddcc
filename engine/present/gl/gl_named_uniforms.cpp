// Registered display programs name their inputs after the material's properties: every active
// uniform is set each draw (to the material's value, a paint-device global, or zero), so one
// material's values never leak into the next draw with the same program.
#include <cctype>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/paint/material.h"
#include "engine/paint/paint_device.h"
#include "engine/present/gl/gl_presenter.h"
#include "engine/present/gl/gl_program.h"
#include "engine/present/gl/target_textures.h"

namespace eng::gl {

namespace {

// "uModel", "uTargetSize", ...: the presenter's own, set before.
bool PresenterUniform(const std::string& name) {
    return name.starts_with("gl_") ||
           (name.size() > 1 && name[0] == 'u' && std::isupper(static_cast<unsigned char>(name[1])));
}

}  // namespace

void GlPresenter::BindByName(Program& program, const Material* material) {
    Engine* engine = Engine::Current();
    const PaintDevice* device = engine != nullptr ? engine->GetService<PaintDevice>() : nullptr;
    GLint unit = 1;  // unit 0 stays the built-in main texture's
    for (const Program::Active& u : program.Actives()) {
        if (PresenterUniform(u.name))
            continue;
        const int id = PropertyId(u.name);
        const bool has = material != nullptr && material->Has(id);
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, has ? material->GetFloat(id) : 0.f);
                break;
            case GL_INT:
                glUniform1i(u.location, has ? material->GetInt(id) : 0);
                break;
            case GL_BOOL:
                glUniform1i(u.location, material != nullptr && material->IsKeywordEnabled(u.name));
                break;
            case GL_FLOAT_VEC2:
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4: {
                const glm::vec4 v = has      ? material->GetVector(id)
                                    : device ? device->GlobalVector(u.name)
                                             : glm::vec4(0.f);
                if (u.type == GL_FLOAT_VEC2)
                    glUniform2f(u.location, v.x, v.y);
                else if (u.type == GL_FLOAT_VEC3)
                    glUniform3f(u.location, v.x, v.y, v.z);
                else
                    glUniform4fv(u.location, 1, glm::value_ptr(v));
                break;
            }
            case GL_SAMPLER_2D: {
                TargetPtr texture = has ? material->GetTexture(id) : nullptr;
                if (!texture && device != nullptr)
                    texture = device->GlobalTexture(u.name);
                glActiveTexture(GL_TEXTURE0);
                const GLuint name = targets_->Bind(texture, white_);
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                glBindTexture(GL_TEXTURE_2D, name);
                glUniform1i(u.location, unit++);
                break;
            }
            default:
                break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace eng::gl
