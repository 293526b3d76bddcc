#pragma once

namespace Marrowfen::Quillory {

// Material property ids of the paint shaders, looked up once for every user.
struct PaintPropertyIds {
    int prepareUv;
    int mainTex;
    int position;
    int color;
    int brush;
    int angle;
    int strength;
    int graphType;
    int radius;
    int hardness;
    int width;
    int length;
    int lengthRatio;
    int offsetUv;
    int uvIslands;
};

const PaintPropertyIds& PaintPropIds();

}  // namespace Marrowfen::Quillory
